#include "scenes/shared/Bats.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

#include "scenes/Random.h"

namespace {
// The vector library leaves a zero vector's direction undefined; a bat
// keeps flying the way it went instead of taking NaN into its path.
glm::vec3 NormaliseOr(const glm::vec3& v, const glm::vec3& fallback) {
    const float length = glm::length(v);
    if (!(length > 0.0f) || !std::isfinite(length)) return fallback;
    return v / length;
}
}  // namespace

CBat::CBat(const glm::vec3& centre) : centre(centre) {
    P0 = RandomBoxPoint();
    P1 = RandomBoxPoint();
    P2 = RandomBoxPoint();
    P3 = RandomBoxPoint();
    t = static_cast<float>((Rand() % 100) * 0.01);
    Advance();
    Advance();
}

glm::vec3 CBat::RandomBoxPoint() const {
    // The centre's second value lifts the box in z and its third in y; the
    // turning rule reads the centre the ordinary way round.
    glm::vec3 p;
    p.x = static_cast<float>(centre.x + (Rand() % 3000) * 0.1 - 150);
    p.z = static_cast<float>(centre.y + ((Rand() * 11) % 3000) * 0.1 - 150);
    p.y = static_cast<float>(centre.z + ((Rand() * 13) % 500) * 0.1 - 25);
    return p;
}

void CBat::Advance() {
    P0 = P1;
    P1 = P2;
    P2 = P3;
    const glm::vec3 d = NormaliseOr(P2 - P1, heading);
    const glm::vec3 c = NormaliseOr(centre - P2, glm::vec3(0.0f));
    const float a = static_cast<float>((Rand() % 1000) * 0.001);
    const float cosA = std::cos(a), sinA = std::sin(a);
    const float cosB = std::cos(-a), sinB = std::sin(-a);
    const glm::vec3 r1(d.x * cosA - d.z * sinA, 0.0f, d.x * sinA + d.z * cosA);
    const glm::vec3 r2(d.x * cosB - d.z * sinB, 0.0f, d.x * sinB + d.z * cosB);
    const glm::vec3& chosen = glm::length(c + r2) < glm::length(c + r1) ? r1 : r2;
    const glm::vec3 n = NormaliseOr(chosen, heading);
    heading = n;

    const float climb = static_cast<float>((Rand() % 1000) * 0.005 - 2.5);
    P3 = P2 + glm::vec3(5.0f * n.x, climb, 5.0f * n.z);
    if (P3.y < 5) P3.y = 5;
    // Only a waypoint inside the band draws the swoop number.
    if (P3.y > 5 && P3.y < 15 && Rand() % 10 > 4) P3.y = 0.7f;
    if (P3.y > 40) P3.y = 40;
}

glm::vec3 CBat::PointAt(float s) const {
    const float s2 = s * s, s3 = s2 * s;
    return 0.5f * (2.0f * P1 + (P2 - P0) * s + (2.0f * P0 - 5.0f * P1 + 4.0f * P2 - P3) * s2 +
                   (3.0f * P1 - P0 - 3.0f * P2 + P3) * s3);
}

D3DMATRIX CBat::Update(double elapsed) {
    const int r = Rand() % 1000 - 500;
    t = static_cast<float>(t + elapsed / (r + 2000));
    if (t > 1) {
        // The excess is dropped: a stalled machine moves a bat one segment on at most.
        t = 0;
        Advance();
    }
    const glm::vec3 pos = PointAt(t);
    // Near the end of a segment the direction is taken backwards, so the
    // bat never turns round on the last step.
    const glm::vec3 dir = t + 0.005 <= 1.0 ? PointAt(t + 0.005f) - pos : pos - PointAt(t - 0.005f);

    const glm::vec3 up(0.0f, 1.0f, 0.0f);
    glm::vec3 forward = NormaliseOr(dir, lastDirection);
    glm::vec3 side = glm::cross(forward, up);
    if (!(glm::length(side) > 0.0f)) {
        forward = lastDirection;
        side = glm::cross(forward, up);
    }
    lastDirection = forward;
    side = glm::normalize(side);
    const glm::vec3 back = NormaliseOr(glm::cross(side, forward), up);

    D3DMATRIX m{};
    const glm::vec3 rows[3] = {forward, back, side};
    for (int i = 0; i < 3; ++i) {
        m.m[i][0] = rows[i].x;
        m.m[i][1] = rows[i].y;
        m.m[i][2] = rows[i].z;
        m.m[i][3] = 0.0f;
    }
    m.m[3][0] = pos.x;
    m.m[3][1] = pos.y;
    m.m[3][2] = pos.z;
    m.m[3][3] = 1.0f;
    return m;
}

CBatFlock::CBatFlock(int count, const glm::vec3& centre) : centre(centre), count(std::max(count, 0)) {
    bats.reserve(static_cast<std::size_t>(this->count));
    for (int i = 0; i < this->count; ++i) bats.push_back(std::make_unique<CBat>(this->centre));
}

float FlapPhase(double timeNow) {
    float p = static_cast<float>((static_cast<std::int64_t>(timeNow) % 500) * 0.002);
    if (p >= 0.5f) p -= 0.5f;
    return 2.0f * p;
}

void MorphKeyFrames(CMeshObject& working, CMeshObject* const frames[3], float w) {
    if (w > 1.0f) w = 1.0f;
    int a = 0, b = 1;
    float s = 3.0f * w;
    if (w >= 0.66f) {
        a = 2;
        b = 0;
        s = 3.0f * (w - 0.66f);
    } else if (w >= 0.33f) {
        a = 1;
        b = 2;
        s = 3.0f * (w - 0.33f);
    }
    const auto positions = [](CMeshObject* mesh, std::uint32_t* count) -> D3DVERTEX* {
        D3DVERTEX* vertices = nullptr;
        std::uint16_t* indices = nullptr;
        std::uint32_t indexCount = 0;
        *count = 0;
        if (mesh == nullptr || FAILED(mesh->GetMeshGeometry(nullptr, &vertices, count, &indices, &indexCount)))
            return nullptr;
        return vertices;
    };
    std::uint32_t count = 0, fromCount = 0, toCount = 0;
    D3DVERTEX* out = positions(&working, &count);
    const D3DVERTEX* from = positions(frames[a], &fromCount);
    const D3DVERTEX* to = positions(frames[b], &toCount);
    if (out == nullptr || from == nullptr || to == nullptr) return;
    // Key frames made for one model share its vertices; a stray file with
    // fewer never makes us read past its end.
    const std::uint32_t n = std::min({count, fromCount, toCount});
    for (std::uint32_t i = 0; i < n; ++i) {
        out[i].x = from[i].x + s * (to[i].x - from[i].x);
        out[i].y = from[i].y + s * (to[i].y - from[i].y);
        out[i].z = from[i].z + s * (to[i].z - from[i].z);
    }
}
