/*
 * Wraps a cairo colour surface, converts it to and from straight-alpha float images, and turns SVG
 * path text into cairo path calls. AppendSvgPath reads the text through PathReader and hands arcs
 * to ArcTo; AppendIcon fetches an icon's text from IconPath and scales it into a box. The Painter
 * methods of the same names forward to these functions with the painter's own context. The icon
 * table is loaded by the first IconPath call, so SetIconFile must come before it to have an
 * effect.
 */
#include "Painter.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <vector>

Painter::Painter(int width, int height) {
    surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cr = cairo_create(surface);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_BEST);
}

Painter::~Painter() {
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

void Painter::SetColor(const Color& c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

Image Painter::ToImage() const {
    cairo_surface_flush(surface);
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    Image image(width, height);
    for (int y = 0; y < height; ++y) {
        // ARGB32 pixels are native-endian 32-bit words, so reading whole words and shifting works
        // on either byte order.
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
        for (int x = 0; x < width; ++x) {
            const std::uint32_t p = row[x];
            const float a = ((p >> 24) & 255) / 255.0f;
            Color c{0, 0, 0, a};
            if (a > 0) {
                // Cairo stores colour multiplied by alpha, so it is divided out: a byte of 64
                // under alpha 128 gives 0.5. The cap catches a channel stored above its alpha.
                c.r = std::min(1.0f, ((p >> 16) & 255) / 255.0f / a);
                c.g = std::min(1.0f, ((p >> 8) & 255) / 255.0f / a);
                c.b = std::min(1.0f, (p & 255) / 255.0f / a);
            }
            image.At(x, y) = c;
        }
    }
    return image;
}

void Painter::FromImage(const Image& image) {
    // Direct writes need a flush before them and a dirty mark after them, or cairo could go on
    // using stale contents.
    cairo_surface_flush(surface);
    // Only the overlap is written; surface pixels beyond the image keep what they held.
    const int width = std::min(image.Width(), cairo_image_surface_get_width(surface));
    const int height = std::min(image.Height(), cairo_image_surface_get_height(surface));
    const int stride = cairo_image_surface_get_stride(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
        for (int x = 0; x < width; ++x) {
            const Color& c = image.At(x, y);
            // Multiplies by alpha before rounding, so 0.5 at alpha 0.5 becomes 63.75 and then 64.
            // With both factors clamped, a channel's byte can't exceed the alpha byte, as
            // premultiplied storage requires.
            auto q = [&](float v) { return static_cast<std::uint32_t>(std::lround(Clamp01(v) * Clamp01(c.a) * 255)); };
            row[x] = (static_cast<std::uint32_t>(std::lround(Clamp01(c.a) * 255)) << 24) | (q(c.r) << 16) |
                     (q(c.g) << 8) | q(c.b);
        }
    }
    cairo_surface_mark_dirty(surface);
}

namespace {

// A cursor over path text in which spaces and commas count as separators. It holds a reference, so
// the string must outlive the reader.
class PathReader {
public:
    explicit PathReader(const std::string& text) : s(text) {}
    bool AtEnd() {
        SkipSeparators();
        return i >= s.size();
    }
    bool NextIsCommand() {
        SkipSeparators();
        // The letter e belongs to a number's exponent and is no path command.
        return i < s.size() && std::isalpha(static_cast<unsigned char>(s[i])) && s[i] != 'e' && s[i] != 'E';
    }
    // Does no check of its own: call it after NextIsCommand has returned true, which also leaves
    // the cursor on the letter.
    char Command() { return s[i++]; }
    double Number() {
        SkipSeparators();
        const char* start = s.c_str() + i;
        char* end = nullptr;
        // strtod stops where the number can't go on, so packed text such as "10-5" or ".5.5"
        // splits into two numbers without a separator.
        const double v = std::strtod(start, &end);
        if (end == start) throw std::runtime_error("bad number in SVG path");
        i += static_cast<std::size_t>(end - start);
        return v;
    }
    // Arc flags may be written without separators ("a5 5 0 014 4").
    int Flag() {
        SkipSeparators();
        if (i >= s.size() || (s[i] != '0' && s[i] != '1')) throw std::runtime_error("bad arc flag in SVG path");
        return s[i++] - '0';
    }

private:
    void SkipSeparators() {
        while (i < s.size() && (std::isspace(static_cast<unsigned char>(s[i])) || s[i] == ',')) ++i;
    }
    const std::string& s;
    std::size_t i = 0;
};

// Converts an arc given by its endpoints into centre form: it finds the centre and the two angles,
// then draws part of a unit circle under a transform that makes it the wanted ellipse. The
// endpoints are absolute, and (x1, y1) must be the current point.
void ArcTo(cairo_t* cr, double x1, double y1, double rx, double ry, double angleDeg, int large, int sweep,
           double x2, double y2) {
    if (rx == 0 || ry == 0) {
        cairo_line_to(cr, x2, y2);
        return;
    }
    rx = std::fabs(rx);
    ry = std::fabs(ry);
    const double phi = angleDeg * M_PI / 180.0;
    const double cosPhi = std::cos(phi), sinPhi = std::sin(phi);
    const double dx = (x1 - x2) / 2, dy = (y1 - y2) / 2;
    const double x1p = cosPhi * dx + sinPhi * dy, y1p = -sinPhi * dx + cosPhi * dy;
    double lambda = (x1p * x1p) / (rx * rx) + (y1p * y1p) / (ry * ry);
    // Radii too small to span the endpoints grow just enough: with both at 5 and the ends 20
    // apart, lambda is 4 and both become 10.
    if (lambda > 1) {
        rx *= std::sqrt(lambda);
        ry *= std::sqrt(lambda);
    }
    const double num = rx * rx * ry * ry - rx * rx * y1p * y1p - ry * ry * x1p * x1p;
    const double den = rx * rx * y1p * y1p + ry * ry * x1p * x1p;
    // Once the radii have grown, num is zero in theory; rounding can leave it slightly negative,
    // and its root would be NaN.
    double coef = den == 0 ? 0 : std::sqrt(std::max(0.0, num / den));
    // Two centres fit the same ends and radii; the pair of flags picks one.
    if (large == sweep) coef = -coef;
    const double cxp = coef * rx * y1p / ry, cyp = -coef * ry * x1p / rx;
    const double cx = cosPhi * cxp - sinPhi * cyp + (x1 + x2) / 2;
    const double cy = sinPhi * cxp + cosPhi * cyp + (y1 + y2) / 2;
    const double a1 = std::atan2((y1p - cyp) / ry, (x1p - cxp) / rx);
    double a2 = std::atan2((-y1p - cyp) / ry, (-x1p - cxp) / rx);
    double delta = a2 - a1;
    // The sweep flag fixes the direction, so an angle of the wrong sign goes the other way round:
    // with sweep set, a quarter turn back becomes three quarters forward.
    if (sweep && delta < 0) delta += 2 * M_PI;
    if (!sweep && delta > 0) delta -= 2 * M_PI;
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, phi);
    cairo_scale(cr, rx, ry);
    if (sweep)
        cairo_arc(cr, 0, 0, 1, a1, a1 + delta);
    else
        cairo_arc_negative(cr, 0, 0, 1, a1, a1 + delta);
    cairo_restore(cr);
}

}  // namespace

void Painter::AppendSvgPath(const std::string& data) { ::AppendSvgPath(cr, data); }

// Tracks the current point, the sub-path's start and the last control point itself, in the path's
// own coordinates. Segments go into cr as they are read, so a throw on bad text leaves the earlier
// ones there.
void AppendSvgPath(cairo_t* cr, const std::string& data) {
    PathReader in(data);
    double x = 0, y = 0, startX = 0, startY = 0, lastCx = 0, lastCy = 0;
    char previous = 0;
    char command = 0;
    while (!in.AtEnd()) {
        // Numbers without a letter before them repeat the last command.
        if (in.NextIsCommand()) command = in.Command();
        const bool rel = std::islower(static_cast<unsigned char>(command)) != 0;
        // Fixed before the operands are read, so all points of one relative curve count from that
        // curve's start.
        const double ox = rel ? x : 0, oy = rel ? y : 0;
        switch (std::toupper(static_cast<unsigned char>(command))) {
        case 'M': {
            x = ox + in.Number();
            y = oy + in.Number();
            cairo_move_to(cr, x, y);
            startX = x;
            startY = y;
            command = rel ? 'l' : 'L';  // further pairs are line segments
            // Cases that set previous themselves use continue to skip the general assignment at
            // the end of the loop.
            previous = 'M';
            continue;
        }
        case 'L':
            x = ox + in.Number();
            y = oy + in.Number();
            cairo_line_to(cr, x, y);
            break;
        case 'H':
            x = ox + in.Number();
            cairo_line_to(cr, x, y);
            break;
        case 'V':
            y = oy + in.Number();
            cairo_line_to(cr, x, y);
            break;
        case 'C': {
            // Separate initialisers run in order; as arguments of one call, the numbers could be
            // read in any order.
            const double x1 = ox + in.Number(), y1 = oy + in.Number();
            const double x2 = ox + in.Number(), y2 = oy + in.Number();
            x = ox + in.Number();
            y = oy + in.Number();
            cairo_curve_to(cr, x1, y1, x2, y2, x, y);
            lastCx = x2;
            lastCy = y2;
            previous = 'C';
            continue;
        }
        case 'S': {
            double x1 = x, y1 = y;
            // After a curve, the first control point mirrors the last one: at (10, 0) with the
            // last control at (8, 3) it is (12, -3). Otherwise it is the current point.
            if (previous == 'C') {
                x1 = 2 * x - lastCx;
                y1 = 2 * y - lastCy;
            }
            const double x2 = ox + in.Number(), y2 = oy + in.Number();
            x = ox + in.Number();
            y = oy + in.Number();
            cairo_curve_to(cr, x1, y1, x2, y2, x, y);
            lastCx = x2;
            lastCy = y2;
            // Stored as C, so a chain of S commands keeps mirroring; T stores Q for the same
            // reason.
            previous = 'C';
            continue;
        }
        case 'Q':
        case 'T': {
            double qx, qy;
            if (std::toupper(static_cast<unsigned char>(command)) == 'Q') {
                qx = ox + in.Number();
                qy = oy + in.Number();
            } else {
                qx = previous == 'Q' ? 2 * x - lastCx : x;
                qy = previous == 'Q' ? 2 * y - lastCy : y;
            }
            const double ex = ox + in.Number(), ey = oy + in.Number();
            // Cairo has only cubic curves, so each control point sits two thirds of the way from
            // an end to the quadratic's control.
            cairo_curve_to(cr, x + 2.0 / 3 * (qx - x), y + 2.0 / 3 * (qy - y), ex + 2.0 / 3 * (qx - ex),
                           ey + 2.0 / 3 * (qy - ey), ex, ey);
            x = ex;
            y = ey;
            lastCx = qx;
            lastCy = qy;
            previous = 'Q';
            continue;
        }
        case 'A': {
            const double rx = in.Number(), ry = in.Number(), angle = in.Number();
            const int large = in.Flag(), sweep = in.Flag();
            const double ex = ox + in.Number(), ey = oy + in.Number();
            ArcTo(cr, x, y, rx, ry, angle, large, sweep, ex, ey);
            x = ex;
            y = ey;
            break;
        }
        case 'Z':
            cairo_close_path(cr);
            // A relative command after the close counts from the sub-path's start.
            x = startX;
            y = startY;
            break;
        default:
            throw std::runtime_error(std::string("unknown SVG path command ") + command);
        }
        previous = static_cast<char>(std::toupper(static_cast<unsigned char>(command)));
    }
}

void Painter::AppendIcon(const std::string& name, double x, double y, double w, double h, bool mirror) {
    ::AppendIcon(cr, name, x, y, w, h, mirror);
}

void AppendIcon(cairo_t* cr, const std::string& name, double x, double y, double w, double h, bool mirror) {
    cairo_save(cr);
    // When mirrored, the origin moves to the right edge and x runs backwards: icon x 0 lands on x
    // + w and 512 on x.
    cairo_translate(cr, mirror ? x + w : x, y);
    cairo_scale(cr, (mirror ? -w : w) / 512.0, h / 512.0);
    AppendSvgPath(cr, IconPath(name));
    cairo_restore(cr);
}

namespace {
std::string& IconFile() {
    static std::string path = "data/game-icons.tsv";
    return path;
}
}  // namespace

// A plain assignment without a lock, so call it before any thread asks for an icon.
void SetIconFile(const std::string& path) { IconFile() = path; }

const std::string& IconPath(const std::string& name) {
    // Pictures are painted on several threads at once: the table is built in
    // a function-local static's initialiser, which runs exactly once.
    static const std::map<std::string, std::string> icons = [] {
        std::map<std::string, std::string> table;
        std::ifstream in(IconFile());
        // A throw here leaves the static unbuilt, so the next call tries again.
        if (!in) throw std::runtime_error("cannot read " + IconFile());
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == '#') continue;
            const auto tab1 = line.find('\t');
            const auto tab2 = line.find('\t', tab1 + 1);
            if (tab1 == std::string::npos || tab2 == std::string::npos) continue;
            // The name ends at the first tab and the path starts after the second; the column
            // between is ignored. A repeated name keeps its last line.
            table[line.substr(0, tab1)] = line.substr(tab2 + 1);
        }
        return table;
    }();
    auto it = icons.find(name);
    if (it == icons.end()) throw std::runtime_error("no icon named " + name);
    // The table is const once built, so the reference stays good while the program runs.
    return it->second;
}
