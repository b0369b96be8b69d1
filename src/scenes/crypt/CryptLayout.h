#pragma once
// Where the crypt's set pieces stand, in layout pixels: the scene draws its
// layers here and the generator paints the pictures for these places.
namespace cryptlayout {

struct Place {
    float left, top, right, bottom;
};

constexpr Place kGrave03{43, 340, 563, 610};
constexpr Place kCrypt{694, 200, 1024, 712};
constexpr Place kGrave01{768, 512, 1024, 768};
constexpr Place kGrave02{0, 468, 512, 768};
constexpr Place kWindow01{366, 170, 430, 234};
constexpr Place kWindow02{135, 228, 335, 398};
constexpr Place kPumpkin{832, 475, 1002, 615};

}  // namespace cryptlayout
