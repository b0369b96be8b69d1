#pragma once
// The pictures shared by every scene, and the bat's planform, which the bat
// texture and the bat meshes must agree on.
#include <cairo.h>

#include "Image.h"

// The visitors that rush at the viewer on exit: 768 x 768, transparent around
// the creature, since they grow to 768 x 768 canvas pixels.
constexpr int kVisitorSize = 768;
Image PaintWitchVisitor();
Image PaintSkullVisitor();
Image PaintVampireVisitor();
Image PaintMaskVisitor();
Image PaintBigBat();

// The bat texture is a view of the bat from above, nose up. A mesh vertex at
// (x forward, z across) takes u = (z + kBatHalfSpan) / (2 kBatHalfSpan) and
// v = (kBatHalfLength - x) / (2 kBatHalfLength).
constexpr float kBatHalfSpan = 0.8f;
constexpr float kBatHalfLength = 0.4f;
constexpr int kBatTextureWidth = 512;
constexpr int kBatTextureHeight = 256;
Image PaintBatTexture();

// Adds the outline of one wing (membrane, bones implied) in bat units, x
// forward and z outwards, to the current path of cr; the caller sets the
// transform from bat units to pixels.
void BatWingPath(cairo_t* cr);
// Bones of one wing as open polylines for stroking: arm and the fingers.
void BatBonePaths(cairo_t* cr);
// The fingertips, wrist and ankle in bat units (x forward, z outwards).
struct BatJoint {
    float x, z;
};
constexpr BatJoint kBatShoulder{0.11f, 0.05f};
constexpr BatJoint kBatElbow{0.17f, 0.22f};
constexpr BatJoint kBatWrist{0.15f, 0.42f};
constexpr BatJoint kBatTips[3] = {{0.02f, 0.78f}, {-0.17f, 0.62f}, {-0.27f, 0.38f}};
constexpr BatJoint kBatAnkle{-0.19f, 0.10f};
constexpr BatJoint kBatTail{-0.30f, 0.0f};

struct MeshData;
// One of the bat's three wing poses (0, 1, 2), as stored in bat_frame0N.x.
MeshData BatMeshFrame(int pose);
