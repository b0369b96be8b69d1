// The frame kept until its present, and run again only where it differs
// from the last one (see GlDamage.h for why that leaves the same pixels).
#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/sdl/GlRenderer.h"

namespace {

// Each rectangle is one more pass over the frame's draws.
constexpr std::size_t kMaxPasses = 4;
// How far ahead a draw that came or went is looked for.
constexpr std::size_t kLookAhead = 4;
// Commands kept for a frame at most; the scenes draw a few dozen.
constexpr std::size_t kMostKept = 4096;

bool SameVertices(const std::vector<GlVertex>& a, const std::vector<GlVertex>& b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(GlVertex)) == 0);
}

// A rectangle of the picture (rows top down) in the back buffer's GL rows, bottom up.
PixelRect BackRect(const Rect& r, int width, int height) {
    return Intersect(PixelRect{r.left, height - r.bottom, r.right, height - r.top}, PixelRect{0, 0, width, height});
}

bool SameRect(const PixelRect& a, const PixelRect& b) {
    return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1;
}

}  // namespace

std::uint64_t GlRenderer::Generation(GLuint texture) const {
    if (texture == 0) return 0;
    auto found = generations.find(texture);
    return found != generations.end() ? found->second : 0;
}

bool GlRenderer::Kept(GLuint texture) const {
    for (std::size_t k = kept; k < frame.size(); ++k) {
        const BackCommand& c = frame[k];
        if (c.kind == BackCommand::Kind::Draw && (c.state.texture[0] == texture || c.state.texture[1] == texture))
            return true;
    }
    return false;
}

void GlRenderer::Emit(BackCommand command) {
    if (!redrawDamageOnly) {
        Run(command, nullptr);
        return;
    }
    const PixelRect whole{0, 0, width, height};
    switch (command.kind) {
        case BackCommand::Kind::Draw: {
            // Where each triangle reaches, for comparing and cutting a draw
            // into parts later, and where all of them do.
            PixelRect reach;
            command.triangles.reserve(command.vertices.size() / 3);
            for (std::size_t i = 0; i + 2 < command.vertices.size(); i += 3) {
                PixelRect t = TriangleReach(&command.vertices[i], width, height);
                if (command.scissored) t = Intersect(t, command.scissor);
                command.triangles.push_back(t);
                if (t.Empty()) continue;
                reach = reach.Empty() ? t
                                      : PixelRect{std::min(reach.x0, t.x0), std::min(reach.y0, t.y0),
                                                  std::max(reach.x1, t.x1), std::max(reach.y1, t.y1)};
            }
            command.reach = reach;
            for (int s = 0; s < 2; ++s) command.generation[s] = Generation(command.state.texture[s]);
            break;
        }
        case BackCommand::Kind::Clear: command.reach = whole; break;
        case BackCommand::Kind::Copy: command.reach = BackRect(command.dest, width, height); break;
    }
    if (command.scissored) command.reach = Intersect(command.reach, command.scissor);
    if (frame.size() >= kMostKept) {
        // A program drawing on and on without presenting: run it as it comes.
        RunKept();
        frame.clear();
        kept = 0;
        frameCut = true;
    }
    frame.push_back(std::move(command));
}

void GlRenderer::Run(const BackCommand& c, const PixelRect* clip, const std::vector<GlVertex>* vertices) {
    PixelRect scissor = c.scissor;
    bool scissored = c.scissored;
    if (clip != nullptr) {
        scissor = scissored ? Intersect(scissor, *clip) : *clip;
        scissored = true;
        if (scissor.Empty()) return;
    }
    switch (c.kind) {
        case BackCommand::Kind::Draw:
            if (!c.colourWrites) glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
            Apply(c.state);
            SetScissor(scissored ? &scissor : nullptr);
            Submit(vertices != nullptr ? *vertices : c.vertices);
            if (!c.colourWrites) glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            break;
        case BackCommand::Kind::Clear:
            BindFramebuffer(framebuffer);
            SetScissor(scissored ? &scissor : nullptr);
            if (c.mask & GL_COLOR_BUFFER_BIT)
                glClearColor(((c.colour >> 16) & 0xFF) / 255.0f, ((c.colour >> 8) & 0xFF) / 255.0f,
                             (c.colour & 0xFF) / 255.0f, ((c.colour >> 24) & 0xFF) / 255.0f);
            if (c.mask & GL_DEPTH_BUFFER_BIT) {
                glClearDepth(c.z);
                if (!depthMask) {
                    glDepthMask(GL_TRUE);
                    depthMask = true;
                }
            }
            glClear(c.mask);
            break;
        case BackCommand::Kind::Copy: {
            if (blitCopy.framebuffer == 0) return;
            // The copy's own rectangle cut down rather than a scissor, which
            // would keep Mesa from copying the rows as they are.
            const PixelRect dest = BackRect(c.dest, width, height);
            const PixelRect r = clip != nullptr ? Intersect(dest, *clip) : dest;
            if (r.Empty()) return;
            glBindFramebuffer(GL_READ_FRAMEBUFFER, blitCopy.framebuffer);
            BindFramebuffer(framebuffer);
            SetScissor(nullptr);
            glBlitFramebuffer(r.x0, r.y0, r.x1, r.y1, r.x0, r.y0, r.x1, r.y1, GL_COLOR_BUFFER_BIT, GL_NEAREST);
            break;
        }
    }
}

void GlRenderer::RunKept() {
    if (kept == frame.size()) return;
    for (std::size_t k = kept; k < frame.size(); ++k) Run(frame[k], nullptr);
    kept = frame.size();  // what is left of the frame is drawn whole too
}

void GlRenderer::ForgetFrames() {
    frame.clear();
    lastFrame.clear();
    kept = 0;
    frameCut = false;
    lastFrameKnown = false;
}

bool GlRenderer::FrameStandsAlone() const {
    const PixelRect whole{0, 0, width, height};
    bool covered = false;
    for (const BackCommand& c : frame) {
        const bool everywhere = !c.scissored || SameRect(Intersect(c.scissor, whole), whole);
        switch (c.kind) {
            case BackCommand::Kind::Clear:
                if ((c.mask & GL_COLOR_BUFFER_BIT) && !covered) {
                    if (!everywhere) return false;
                    covered = true;
                }
                break;
            case BackCommand::Kind::Copy:
                if (!covered) {
                    if (!SameRect(c.reach, whole)) return false;
                    covered = true;
                }
                break;
            case BackCommand::Kind::Draw:
                // Drawn in parts, a frame that tests depth needs its depth
                // cleared part by part; that measured no cheaper than
                // drawing it whole, which is the simpler to be sure of.
                if (c.state.zEnable) return false;
                if (c.colourWrites && !covered) return false;
                break;
        }
    }
    return covered;
}

void GlRenderer::DamageBetween(const BackCommand& now, const BackCommand& before, DamageRegion& damage) const {
    bool same = now.scissored == before.scissored && (!now.scissored || SameRect(now.scissor, before.scissor));
    switch (now.kind) {
        case BackCommand::Kind::Draw:
            same = same && now.generation[0] == before.generation[0] && now.generation[1] == before.generation[1];
            if (same && now.vertices.size() == before.vertices.size()) {
                // Triangle by triangle: a flock moves a bat at a time.
                for (std::size_t i = 0; i + 2 < now.vertices.size(); i += 3) {
                    if (std::memcmp(&now.vertices[i], &before.vertices[i], 3 * sizeof(GlVertex)) == 0) continue;
                    damage.Add(now.triangles[i / 3]);
                    damage.Add(before.triangles[i / 3]);
                }
                return;
            }
            same = same && SameVertices(now.vertices, before.vertices);
            break;
        case BackCommand::Kind::Clear: same = same && now.colour == before.colour && now.z == before.z; break;
        case BackCommand::Kind::Copy:
            same = same && now.copyGeneration == before.copyGeneration && SameRect(now.reach, before.reach);
            break;
    }
    if (same) return;
    damage.Add(now.reach);
    damage.Add(before.reach);
}

void GlRenderer::RunFrame() {
    if (kept > 0 || frameCut || !lastFrameKnown || !FrameStandsAlone()) {
        for (std::size_t k = kept; k < frame.size(); ++k) Run(frame[k], nullptr);
    } else {
        // Alike: the same kind drawn the same way; what they draw may differ.
        auto alike = [](const BackCommand& a, const BackCommand& b) {
            if (a.kind != b.kind) return false;
            if (a.kind == BackCommand::Kind::Clear) return a.mask == b.mask;
            if (a.kind == BackCommand::Kind::Copy) return true;
            return a.colourWrites == b.colourWrites && std::memcmp(&a.state, &b.state, sizeof a.state) == 0;
        };
        DamageRegion damage(width, height);
        std::size_t i = 0, j = 0;
        while (i < frame.size() && j < lastFrame.size()) {
            if (alike(frame[i], lastFrame[j])) {
                DamageBetween(frame[i], lastFrame[j], damage);
                ++i;
                ++j;
                continue;
            }
            // One that went, or one that came; else one in place of another.
            std::size_t gone = 0, came = 0;
            for (std::size_t k = 1; k <= kLookAhead && gone == 0 && j + k < lastFrame.size(); ++k)
                if (alike(frame[i], lastFrame[j + k])) gone = k;
            for (std::size_t k = 1; k <= kLookAhead && came == 0 && i + k < frame.size(); ++k)
                if (alike(frame[i + k], lastFrame[j])) came = k;
            if (gone != 0 && (came == 0 || gone <= came)) {
                for (std::size_t k = 0; k < gone; ++k) damage.Add(lastFrame[j + k].reach);
                j += gone;
            } else if (came != 0) {
                for (std::size_t k = 0; k < came; ++k) damage.Add(frame[i + k].reach);
                i += came;
            } else {
                damage.Add(frame[i++].reach);
                damage.Add(lastFrame[j++].reach);
            }
        }
        for (; i < frame.size(); ++i) damage.Add(frame[i].reach);
        for (; j < lastFrame.size(); ++j) damage.Add(lastFrame[j].reach);
        std::vector<GlVertex>& part = partVertices;
        for (const PixelRect& rect : damage.Rects(kMaxPasses)) {
            for (const BackCommand& c : frame) {
                if (Intersect(c.reach, rect).Empty()) continue;
                if (c.kind != BackCommand::Kind::Draw || c.vertices.size() <= 6) {
                    Run(c, &rect);
                    continue;
                }
                // Of a flock, only the bats in this part of the picture.
                part.clear();
                for (std::size_t v = 0; v + 2 < c.vertices.size(); v += 3)
                    if (!Intersect(c.triangles[v / 3], rect).Empty())
                        part.insert(part.end(), &c.vertices[v], &c.vertices[v] + 3);
                if (!part.empty()) Run(c, &rect, &part);
            }
        }
    }
    lastFrame.swap(frame);
    spareVertices.clear();
    for (BackCommand& c : frame) {
        if (c.kind != BackCommand::Kind::Draw || c.vertices.capacity() == 0) continue;
        c.vertices.clear();
        spareVertices.push_back(SpareVertices{c.state, std::move(c.vertices)});
    }
    frame.clear();
    kept = 0;
    lastFrameKnown = !frameCut;  // the record of a cut frame is not all it drew
    frameCut = false;
}
