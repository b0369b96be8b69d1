// The creatures that rush at the viewer when the screensaver closes. Each is
// sculpted as a height field and lit from the upper left by the cold moon,
// with a sickly glow from below, so it looks solid as it fills the screen.
#include <cmath>

#include "Noise.h"
#include "VisitorKit.h"

// Paints four creatures, each through the same chain of steps. Hand-placed outlines become
// coverage masks, and those masks drive the height field, the silhouette, the surface colour and
// the gloss map that LightRelief combines into a lit picture. Finish then lays the creature over
// its smoke and fades the borders, the eyes are added as light on top, and BleedColor runs last.
// Heights mostly add up, so their order seldom matters, but tints cover one another and must run
// from the broad surface to the small detail. The painters take no input and share no state, and
// their seeds are constants.
Image PaintSkullVisitor() {
    // The half outlines start and end on x = 384, the centre line. Symmetric skips such points
    // when it walks back up the right side, so the top and bottom of the skull do not get a
    // doubled point.
    const Points craniumLeft = {{384, 38},  {250, 62},  {150, 150}, {112, 270}, {124, 370}, {146, 440},
                                {178, 480}, {236, 500}, {258, 560}, {296, 596}, {340, 608}, {384, 610}};
    const Field cranium = Shape(Symmetric(craniumLeft));
    // This list runs along the inner edge first, from (384, 646) up to the left branch, and then
    // down the outer edge to the chin at (384, 758). Mirrored, it closes into a horseshoe that is
    // open at the top, which leaves room for the mouth.
    const Field jaw = Shape(Symmetric({{384, 646}, {312, 640}, {270, 620}, {250, 560}, {236, 478}, {206, 470},
                                       {204, 580}, {222, 668}, {262, 718}, {318, 748}, {384, 758}}));
    // The gap between the jaw's upright branch and the upper face.
    const Points notchLeft = {{262, 508}, {252, 560}, {266, 610}, {282, 600}, {272, 560}};
    // The notch is never cut out of the silhouette. It stays opaque and reads as a gap only
    // because it is lowered here by 40 and tinted almost black further down.
    Field notch = Shape(notchLeft);
    notch.Max(Shape(Mirrored(notchLeft)));
    Field silhouette = cranium;
    silhouette.Max(jaw);

    Field height = Dome(cranium, 150, 70, 14);
    height.Add(Dome(jaw, 60, 30, 8));
    height.Add(Blurred(notch, 4), -40);
    // The upper jaw bulges forward around the nose and over the teeth.
    height.Add(Blurred(Ellipses({{384, 545, 125, 75, 0}}), 30), 70);
    // Brow ridges, cheekbones and the hollow temples.
    const Field brow = Shape({{210, 318}, {290, 292}, {360, 320}, {384, 330}, {408, 320}, {478, 292}, {558, 318},
                              {548, 338}, {480, 318}, {410, 344}, {384, 352}, {358, 344}, {288, 318}, {220, 338}});
    height.Add(Blurred(brow, 10), 32);
    const Field cheeks = Ellipses({{218, 480, 62, 38, -0.35}, {550, 480, 62, 38, 0.35}});
    height.Add(Blurred(cheeks, 14), 30);
    height.Add(Blurred(Ellipses({{135, 390, 40, 90, 0.1}, {633, 390, 40, 90, -0.1}}), 26), -30);

    // Sockets and the nose cavity go deep into the bone.
    const Field sockets = Shape({{220, 360}, {290, 330}, {352, 352}, {360, 420}, {330, 468}, {262, 472}, {222, 430}});
    // The right socket comes from a second copy of the same seven points. A change to one list has
    // to be made in the other as well, or the sockets stop being mirror images.
    Field socketsBoth = sockets;
    socketsBoth.Max(Shape(Mirrored({{220, 360}, {290, 330}, {352, 352}, {360, 420}, {330, 468}, {262, 472},
                                    {222, 430}})));
    height.Add(Blurred(socketsBoth, 9), -120);
    const Field nose = Shape({{384, 470}, {404, 500}, {420, 548}, {404, 560}, {384, 546}, {364, 560}, {348, 548},
                              {364, 500}});
    height.Add(Blurred(nose, 5), -80);

    // Teeth: upper row on the maxilla, lower row on the open jaw.
    Field teeth(N, N);
    // Draws one row of twelve teeth into the shared teeth mask, between y0 and y1. The spread sets
    // the row's width, and the curve lifts teeth by the square of their distance from the middle,
    // so the row bends like a jaw. Max lets the second call join the first without doubling any
    // overlap.
    auto row = [&](double y0, double y1, double spread, double curve) {
        const int count = 12;
        Field row = CoverageField(N, N, [&](cairo_t* cr) {
            for (int i = 0; i < count; ++i) {
                // t runs from -0.458 to 0.458 across the row. For the upper row the first tooth
                // has cx = 287.75 and a lift of 90 * 0.21 = 18.9, so its top sits at about 561
                // instead of 580.
                const double t = (i + 0.5) / count - 0.5;
                const double cx = 384 + t * spread;
                // This is half a tooth's width. With a spread of 210 the pitch is 17.5, so the
                // four middle teeth are about 16 wide and the others 14, which leaves a thin gap
                // between neighbours. Factors of 0.5 or more would fuse the row.
                const double wide = spread / count * (std::fabs(t) < 0.2 ? 0.46 : 0.4);
                const double drop = curve * t * t;
                // The two outermost teeth at each end are 8 shorter, since their |t| is 0.375 or
                // 0.458. The third tooth, at 0.292, keeps its full length.
                const double top = y0 - drop, bottom = y1 - drop - (std::fabs(t) > 0.3 ? 8 : 0);
                cairo_new_sub_path(cr);
                cairo_move_to(cr, cx - wide, top);
                cairo_line_to(cr, cx + wide, top);
                cairo_curve_to(cr, cx + wide, bottom, cx + wide * 0.5, bottom + 4, cx, bottom + 4);
                cairo_curve_to(cr, cx - wide * 0.5, bottom + 4, cx - wide, bottom, cx - wide, top);
                cairo_close_path(cr);
            }
            cairo_fill(cr);
        });
        teeth.Max(row);
    };
    row(580, 628, 210, 90);
    row(652, 692, 190, 80);
    const Field mouth = Shape({{280, 596}, {384, 612}, {488, 596}, {500, 640}, {480, 680}, {384, 700}, {288, 680},
                               {268, 640}});
    // The mouth is sunk by 60 and the teeth are raised by 55, so they come back to nearly the
    // level of the bone while the spaces between them stay deep.
    height.Add(Blurred(mouth, 6), -60);
    Field teethHeight = Blurred(teeth, 2.5f);
    height.Add(teethHeight, 55);
    // The upper teeth reach down to about y = 632 in the middle, while the cranium ends at 610 and
    // the jaw starts at 646. Alpha is made from the silhouette, so without this step the tips in
    // that gap would be transparent.
    silhouette.Max(teeth);

    const Field cracks = Cracks(71, 4, 384, 190, 150, 2.2);
    height.Add(Blurred(cracks, 0.8f), -2);
    // Two grains are layered: broad unevenness of strength 3, and a fine one of strength 0.5 for
    // the pores of the bone.
    AddGrain(height, 3.0f, 40, 72);
    AddGrain(height, 0.5f, 6, 75);

    Field alpha = Blurred(silhouette, 1.2f);
    // The base colour fills the whole picture and only alpha carries the shape, so the softened
    // edge pixels hold bone colour and no foreign fringe.
    Image albedo = Filled(alpha, Rgb(0xe2cfa4));
    Mottle(albedo, Rgb(0x8a6a40), Rgb(0xf0e4c8), 70, 0.6f, 73);
    Tint(albedo, Blurred(socketsBoth, 14), Rgb(0x2a1a12), 1.0f);
    Tint(albedo, Blurred(nose, 6), Rgb(0x1e130d), 1.0f);
    Field mouthDark = Blurred(mouth, 4);
    // The dark of the mouth has to go on before the teeth, because the teeth lie inside the mouth
    // shape and would be blackened by it.
    Tint(albedo, mouthDark, Rgb(0x120a08), 1.0f);
    Tint(albedo, teethHeight, Rgb(0xd8c8a0), 1.0f);
    Tint(albedo, Blurred(cracks, 0.7f), Rgb(0x140c06), 1.0f);
    Tint(albedo, Blurred(notch, 3), Rgb(0x140c06), 1.0f);
    Field shine = Blurred(silhouette, 4);
    shine.Scale(0.35f);
    shine.Add(teethHeight, 0.3f);
    // This dims the colour before the light is computed, so the fall-off applies to lit and shaded
    // parts alike. At the given point the factor is 1, and at 620 pixels away it is 1 / 1.9, about
    // 0.53.
    Shadowed(albedo, 250, 200, 620);

    Image creature = LightRelief(height, albedo, &shine, MoonLook({0.16f, 0.09f, 0.20f, 1}));
    Image out = Finish(Aura(silhouette, 40, 0.75f, 74), creature);
    // The eyes come after the lighting and the fade, so neither Shadowed nor the depth of the
    // sockets can dim them. The two centres mirror each other: 768 - 298 = 470.
    GlowingEyes(out, 298, 408, 470, 408, 13, Rgb(0xff3a14), Rgb(0xb0100a));
    out.BleedColor();
    return out;
}


// Models the head apart from the clothes and joins the two by height. The colour is likewise built
// from two layers, skin and cloth, which are mixed by what each garment leaves visible.
Image PaintVampireVisitor() {
    // The outline climbs the outer edge from the bottom corner to the collar tip at (96, 170),
    // then comes down the inner edge to (384, 690). That leaves a V in which the neck and shirt
    // show.
    const Field cape = Shape(Symmetric({{384, 768}, {0, 768}, {10, 600}, {60, 390}, {96, 170}, {180, 300},
                                        {250, 500}, {300, 640}, {384, 690}}));
    const Field lining = Shape(Symmetric({{384, 700}, {250, 600}, {190, 470}, {140, 300}, {118, 230},
                                          {196, 340}, {262, 520}, {384, 640}}));
    const Field neck = Shape(Symmetric({{384, 560}, {318, 560}, {320, 700}, {384, 720}}));
    const Field shirt = Shape(Symmetric({{384, 690}, {300, 660}, {250, 700}, {240, 768}, {384, 768}}));
    const Field face = Shape(Symmetric({{384, 110}, {300, 124}, {238, 190}, {218, 290}, {224, 390},
                                        {244, 470}, {280, 558}, {332, 624}, {384, 646}}));
    const Points earLeft = {{226, 330}, {196, 280}, {150, 205}, {168, 300}, {190, 380}, {212, 430}, {234, 426}};
    const Field ears = Both(earLeft);
    // The hairline comes first and the crown after it. The centre point at y = 240 lies lower than
    // its neighbours at 206 and 196, which makes the widow's peak.
    const Field hair = Shape(Symmetric({{384, 240}, {352, 206}, {300, 196}, {250, 226}, {226, 300},
                                        {210, 290}, {206, 200}, {244, 120}, {310, 80},  {384, 72}}));
    // This union of face, ears and hair is used again below as the mask that keeps cloth, shirt
    // and the lower fade off the head.
    Field head = face;
    head.Max(ears);
    head.Max(hair);

    Field height = Dome(cape, 40, 40, 10);
    height.Add(Dome(lining, 20, 30, 6), -10);
    // Max keeps the higher of two surfaces, so neck and shirt come forward out of the cape instead
    // of being piled on top of its height.
    height.Max(Dome(neck, 70, 20, 6));
    height.Max(Dome(shirt, 80, 20, 6));
    const Field jewel = Ellipses({{384, 712, 16, 20, 0}});
    height.Add(Dome(jewel, 20, 4, 2));
    // The head gets a height field of its own, so that hollows such as the sockets and the mouth
    // carve the face alone. It is merged into the picture only when all its features and its grain
    // are in place.
    Field headHeight = Dome(head, 150, 60, 12);
    headHeight.Add(Dome(ears, 30, 10, 4));
    headHeight.Add(Dome(hair, 24, 14, 4));
    // Gaunt: cheekbones stand out over hollow cheeks, the eyes sink deep.
    headHeight.Add(Blurred(Ellipses({{262, 420, 50, 26, -0.4}, {506, 420, 50, 26, 0.4}}), 14), 22);
    headHeight.Add(Blurred(Ellipses({{272, 490, 40, 50, 0.3}, {496, 490, 40, 50, -0.3}}), 22), -40);
    const Points socketLeft = {{250, 346}, {290, 318}, {350, 330}, {362, 366}, {320, 384}, {268, 378}};
    const Field sockets = Both(socketLeft);
    headHeight.Add(Blurred(sockets, 12), -45);
    const Points browLeft = {{236, 300}, {290, 296}, {360, 334}, {352, 346}, {292, 318}, {240, 318}};
    const Field brows = Both(browLeft);
    headHeight.Add(Blurred(brows, 8), 22);
    const Field nose = Shape({{384, 330}, {398, 380}, {412, 448}, {404, 470}, {384, 476}, {364, 470}, {356, 448},
                              {370, 380}});
    headHeight.Add(Blurred(nose, 10), 42);
    const Field nostrils = Ellipses({{368, 466, 9, 5, 0.3}, {400, 466, 9, 5, -0.3}});
    headHeight.Add(Blurred(nostrils, 3), -14);
    // The snarl: a dark open mouth with long fangs under a drawn-back lip.
    const Field mouth = Shape(Symmetric({{384, 520}, {336, 514}, {296, 530}, {310, 560}, {346, 588}, {384, 596}}));
    const Field lips = Shape(Symmetric({{384, 506}, {330, 500}, {282, 528}, {306, 572}, {346, 604}, {384, 612}}));
    headHeight.Add(Blurred(lips, 6), 10);
    headHeight.Add(Blurred(mouth, 4), -40);
    const Field fangs = CoverageField(N, N, [](cairo_t* cr) {
        // Each fang is 22 wide at y = 518 and narrows to a point at 592, just above the lower edge
        // of the mouth at 596.
        for (double cx : {340.0, 428.0}) {
            cairo_move_to(cr, cx - 11, 518);
            cairo_curve_to(cr, cx - 9, 548, cx - 3, 575, cx, 592);
            cairo_curve_to(cr, cx + 3, 575, cx + 9, 548, cx + 11, 518);
            cairo_close_path(cr);
        }
        for (int i = 0; i < 4; ++i) {  // the small teeth between the fangs
            // The spacing fits the row between the fangs. The first tooth starts at 351, where the
            // left fang ends, and the last ends at 416.9, next to the right fang at 417. Moving a
            // fang means changing 358 and 17.3 too.
            const double cx = 358 + i * 17.3;
            cairo_move_to(cr, cx - 7, 518);
            cairo_line_to(cr, cx + 7, 518);
            cairo_curve_to(cr, cx + 6, 530, cx + 2, 532, cx, 532);
            cairo_curve_to(cr, cx - 2, 532, cx - 6, 530, cx - 7, 518);
            cairo_close_path(cr);
        }
        cairo_fill(cr);
    });
    headHeight.Add(Blurred(fangs, 2), 30);
    headHeight.Add(Blurred(Ellipses({{384, 600, 40, 22, 0}}), 10), 14);  // chin
    AddGrain(headHeight, 1.2f, 30, 81);
    // The head stands in front of the cape.
    height.Max(headHeight);

    Field silhouette = cape;
    silhouette.Max(head);
    silhouette.Max(neck);
    silhouette.Max(shirt);
    // Tapered thins each run of blood piece by piece. The four-point line starts 9 wide and its
    // last piece is 9 * (1 - 0.85 * 2 / 4), about 5.2.
    const Field blood = Tapered({{{348, 596}, {350, 620}, {346, 650}, {348, 680}},
                                 {{424, 590}, {426, 604}, {425, 618}}},
                                9);
    Field alpha = Blurred(silhouette, 1.2f);
    // Fades the clothes towards the bottom but spares the head. Where there is no head, alpha is
    // multiplied by 0.55 at y = 650, halfway down the ramp, and by 0.1 from 760 on.
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) alpha.At(x, y) *= 1 - SmoothStep(540, 760, y) * (1 - head.At(x, y)) * 0.9f;
    Image albedo = Filled(alpha, Rgb(0xc9cbd6));
    Mottle(albedo, Rgb(0x9a94ae), Rgb(0xe0e2ea), 50, 0.45f, 82);
    Image cloth = Filled(alpha, Rgb(0x16121c));
    Mottle(cloth, Rgb(0x0a080e), Rgb(0x221c2a), 120, 0.5f, 83);
    Field capeOnly = cape;
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) {
            // The share of a pixel where the cape is really seen: its own coverage times what
            // head, shirt and neck leave free. On a head edge with coverage 0.5 it is at most 0.5,
            // so cloth and skin blend without a seam.
            const float k = capeOnly.At(x, y) * (1 - head.At(x, y)) * (1 - shirt.At(x, y)) * (1 - neck.At(x, y));
            Color& c = albedo.At(x, y);
            const Color& d = cloth.At(x, y);
            c = {c.r + (d.r - c.r) * k, c.g + (d.g - c.g) * k, c.b + (d.b - c.b) * k, c.a};
            // The visible share replaces the raw cape coverage, so the lining below can be limited
            // to it. Overwriting in place works because each pixel reads only itself.
            capeOnly.At(x, y) = k;
        }
    Field liningOnly = lining;
    liningOnly.Multiply(capeOnly);
    Tint(albedo, liningOnly, Rgb(0x6a0810), 0.9f);
    Field shirtOnly = shirt;
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) shirtOnly.At(x, y) *= 1 - head.At(x, y);
    Tint(albedo, shirtOnly, Rgb(0x8a8696), 1.0f);
    Tint(albedo, jewel, Rgb(0x9a0818), 1.0f);
    Tint(albedo, ears, Rgb(0xb4aec2), 0.5f);
    // The neck is tinted only where neither face nor shirt covers it. Otherwise its dark tone
    // would spill over the chin and the collar.
    Field neckOnly = neck;
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) neckOnly.At(x, y) *= (1 - face.At(x, y)) * (1 - shirt.At(x, y));
    Tint(albedo, neckOnly, Rgb(0x6a6478), 0.8f);
    Tint(albedo, hair, Rgb(0x0c0a10), 1.0f);
    Tint(albedo, Blurred(sockets, 16), Rgb(0x3a2a40), 0.9f);
    Tint(albedo, brows, Rgb(0x16121a), 0.8f);
    // The lip shape encloses the whole mouth. Lips, mouth and fangs must be tinted in this order,
    // so that the mouth leaves only a rim of lip and the fangs stay bright against the dark.
    Tint(albedo, lips, Rgb(0x5a1624), 0.9f);
    Tint(albedo, Blurred(mouth, 2), Rgb(0x1a0205), 1.0f);
    Tint(albedo, fangs, Rgb(0xeee8d8), 1.0f);
    Tint(albedo, Blurred(nostrils, 2), Rgb(0x2a1a22), 1.0f);
    // Blood is added to the merged height, so it runs as a raised trickle over whatever surface
    // lies beneath it.
    height.Add(Blurred(blood, 2), 6);
    Tint(albedo, blood, Rgb(0x8a0010), 1.0f);
    Field shine = Blurred(head, 4);
    shine.Scale(0.45f);
    shine.Add(fangs, 0.8f);
    shine.Add(blood, 1.0f);
    shine.Add(hair, 0.5f);
    Shadowed(albedo, 260, 200, 640);

    Image creature = LightRelief(height, albedo, &shine, MoonLook({0.36f, 0.06f, 0.08f, 1}));
    // The smoke is made from the silhouette and not from the faded alpha, so it keeps its strength
    // behind the part of the cape that dissolves.
    Image out = Finish(Aura(silhouette, 36, 0.6f, 84), creature);
    GlowingEyes(out, 306, 352, 462, 352, 11, Rgb(0xff2a10), Rgb(0xa00008));
    Glow(out, Blurred(jewel, 10), Rgb(0x900010), 0.5f);
    out.BleedColor();
    return out;
}

// Stacks three layers by height: face, hair and hat. The hat is laid over the other two last, and
// the shadow of its brim is painted into the colour by hand.
Image PaintWitchVisitor() {
    const Field brim = Ellipses({{384, 222, 372, 62, -0.06}});
    const Field cone = Shape({{244, 214}, {282, 150}, {322, 92}, {356, 40}, {410, 6}, {470, 12}, {440, 28},
                              {420, 62}, {440, 120}, {480, 170}, {530, 212}});
    const Field band = Shape({{258, 186}, {380, 176}, {508, 184}, {518, 206}, {384, 200}, {252, 212}});
    Field hat = brim;
    hat.Max(cone);
    const Field face = Shape(Symmetric({{384, 200}, {304, 214}, {258, 270}, {246, 350}, {252, 440},
                                        {276, 540}, {316, 630}, {364, 712}, {384, 722}}));
    // Long grey strands hanging from under the brim on both sides.
    std::vector<Points> strands;
    // One generator with a fixed seed serves all the strands, and each strand draws its values in
    // a set order. Adding, removing or swapping a draw changes every strand after it.
    Random rng(91);
    for (int i = 0; i < 160; ++i) {
        const bool left = i % 2 == 0;
        const double root = left ? rng.Range(196, 262) : rng.Range(506, 572);
        const double out = (left ? -1 : 1) * rng.Range(10, 150);
        const double len = rng.Range(300, 540);
        const double phase = rng.Range(0, 6.28f);
        Points p;
        for (int k = 0; k <= 8; ++k) {
            const double t = k / 8.0;
            // At t = 0 the strand sits exactly on its root, and both the outward drift and the
            // sway grow from there. With root 230, out -100 and len 400, the middle lies at x =
            // 205, give or take 6, and y = 436, and the end at x = 130, give or take 12, and y =
            // 636.
            p.emplace_back(root + out * t * t + std::sin(t * 6 + phase) * 12 * t, 236 + len * t);
        }
        strands.push_back(p);
    }
    const Field hair = Tapered(strands, 6);
    // Every third strand catches the moon; the rest stay in the dark mass.
    std::vector<Points> lightStrands;
    // The step must be odd. Even strands hang on the left and odd ones on the right, so a step of
    // 3 lights both sides, while 2 or 4 would light the left alone.
    for (std::size_t i = 0; i < strands.size(); i += 3) lightStrands.push_back(strands[i]);
    const Field hairLight = Tapered(lightStrands, 3.5);

    Field height = Dome(face, 120, 50, 10);
    const Points socketLeft = {{270, 356}, {300, 330}, {352, 338}, {366, 368}, {330, 392}, {282, 388}};
    const Field sockets = Both(socketLeft);
    height.Add(Blurred(sockets, 12), -50);
    const Field brows = Both({{262, 318}, {310, 312}, {368, 350}, {360, 360}, {306, 330}, {266, 334}});
    height.Add(Blurred(brows, 7), 26);
    // The hooked nose reaches far down towards the chin.
    const Field nose = Shape({{374, 336}, {394, 338}, {410, 410}, {436, 480}, {462, 528}, {466, 560},
                              {446, 576}, {420, 566}, {398, 540}, {376, 500}, {366, 440}, {364, 380}});
    height.Add(Dome(nose, 150, 12, 3));
    const Field nostril = Ellipses({{424, 552, 12, 7, 0.5}});
    height.Add(Blurred(nostril, 3), -30);
    height.Add(Blurred(Ellipses({{284, 420, 48, 24, -0.5}, {484, 420, 48, 24, 0.5}}), 12), 24);  // cheekbones
    // Leathery skin: fine creases running across the face.
    const Field creaseNoise = NoiseField(70, 13, 1, 99);
    const Field creasePatches = NoiseField(120, 120, 2, 100);
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) {
            // The ridge is 1 where the noise crosses zero, and the 16th power narrows it to a
            // line: a noise value of 0.05 still gives 0.44, but 0.2 gives only 0.03.
            const float ridge = 1 - std::fabs(creaseNoise.At(x, y));
            // Breaks the creases into patches. Where this noise falls below -0.3 the skin stays
            // uncreased.
            const float patch = Clamp01(0.3f + creasePatches.At(x, y));
            height.At(x, y) -= std::pow(ridge, 16.0f) * 3.0f * patch * face.At(x, y);
        }
    const Field warts = Ellipses({{446, 476, 11, 10, 0}, {356, 660, 9, 8, 0}, {292, 456, 6, 6, 0}});
    height.Add(Blurred(warts, 3), 14);
    height.Add(Blurred(Ellipses({{276, 450, 46, 60, 0.3}, {492, 450, 46, 60, -0.3}}), 20), -22);
    const Field mouth = Shape({{282, 566}, {340, 596}, {392, 602}, {482, 568}, {470, 596}, {424, 640},
                               {376, 652}, {316, 628}});
    height.Add(Blurred(mouth, 4), -40);
    const Field teeth = CoverageField(N, N, [](cairo_t* cr) {
        const double xs[] = {330, 352, 404, 436};
        const double ys[] = {604, 606, 608, 596};
        for (int i = 0; i < 4; ++i) {
            AppendPolygon(cr, {{xs[i] - 8, ys[i] - 8}, {xs[i] + 9, ys[i] - 9}, {xs[i] + 5 + i, ys[i] + 18},
                               {xs[i] - 4, ys[i] + 16}});
        }
        cairo_fill(cr);
    });
    height.Add(Blurred(teeth, 2), 36);
    const Field wrinkles = Strokes({{{300, 260}, {340, 250}, {384, 256}, {430, 248}, {470, 262}},
                                    {{296, 284}, {350, 274}, {420, 276}, {474, 288}},
                                    {{262, 400}, {250, 420}, {248, 444}},
                                    {{506, 400}, {518, 420}, {520, 444}},
                                    {{356, 520}, {322, 560}, {300, 600}},
                                    {{452, 560}, {470, 590}, {476, 616}},
                                    {{310, 410}, {300, 440}, {304, 480}},
                                    {{458, 410}, {468, 440}, {464, 480}}},
                                   3.5);
    height.Add(Blurred(wrinkles, 2.5f), -10);
    AddGrain(height, 2.5f, 22, 92);
    AddGrain(height, 0.8f, 5, 93);
    // The three parts add up to at most 48, well below the face's dome of 120. After Max the hair
    // therefore shows its own relief only where the face is low, near its edge and beyond.
    Field hairHeight = Blurred(hair, 1.5f);
    hairHeight.Scale(10);
    hairHeight.Add(Blurred(hairLight, 1.2f), 8);
    hairHeight.Add(Blurred(hair, 16), 30);
    height.Max(hairHeight);
    Field hatHeight = Dome(hat, 60, 30, 8);
    AddGrain(hatHeight, 6, 50, 98);
    hatHeight.Add(Blurred(band, 3), 6);
    // Creases in the worn felt of the crown, and a tarnished buckle.
    const Field creases = Strokes({{{330, 170}, {350, 120}, {372, 70}},
                                   {{420, 174}, {414, 130}, {424, 84}},
                                   {{470, 176}, {452, 140}}},
                                  5);
    hatHeight.Add(Blurred(creases, 5), -8);
    const Field buckle = CoverageField(N, N, [](cairo_t* cr) {
        // The second rectangle lies inside the first, and the even-odd rule turns it into a hole,
        // leaving a frame 12 wide at the sides and 8 at top and bottom. The default rule would
        // fill a solid plate.
        cairo_rectangle(cr, 360, 176, 48, 32);
        cairo_rectangle(cr, 372, 184, 24, 16);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        cairo_fill(cr);
    });
    hatHeight.Add(Blurred(buckle, 1.5f), 8);
    hatHeight.Add(Blurred(face, 20), -10);
    // The hat replaces the height beneath it in proportion to its coverage, so no forehead or hair
    // can poke through as it could with Max. The added 160 sets the hat in front of the face.
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x)
            if (hat.At(x, y) > 0.01f) height.At(x, y) = height.At(x, y) * (1 - hat.At(x, y)) + (hatHeight.At(x, y) + 160) * hat.At(x, y);

    Field silhouette = face;
    silhouette.Max(hair);
    silhouette.Max(hat);
    Field alpha = Blurred(silhouette, 1.0f);
    Image albedo = Filled(alpha, Rgb(0x8a9a70));
    Mottle(albedo, Rgb(0x5a6a3c), Rgb(0xa8b48c), 40, 0.6f, 94);
    Mottle(albedo, Rgb(0x4a4a2a), Rgb(0x9aa67e), 12, 0.25f, 95);
    Tint(albedo, Blurred(sockets, 14), Rgb(0x2a2a1a), 0.9f);
    Tint(albedo, brows, Rgb(0x4a4a44), 0.8f);
    Tint(albedo, warts, Rgb(0x5a5030), 0.8f);
    Tint(albedo, Blurred(nostril, 2), Rgb(0x1a1a10), 1.0f);
    Tint(albedo, Blurred(mouth, 2), Rgb(0x160a08), 1.0f);
    Tint(albedo, teeth, Rgb(0xb0a070), 1.0f);
    Tint(albedo, Blurred(wrinkles, 2), Rgb(0x3a4424), 0.6f);
    // Strands start at y = 236, inside the brim, so the part under the hat is removed before the
    // hair is coloured.
    Field hairOnly = hair;
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) hairOnly.At(x, y) *= 1 - hat.At(x, y);
    Tint(albedo, hairOnly, Rgb(0x3c3c44), 1.0f);
    Field lightOnly = hairLight;
    lightOnly.Multiply(hairOnly);
    Tint(albedo, lightOnly, Rgb(0xa8a8b0), 0.9f);
    // The brim throws the upper face into shadow.
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) {
            // The factor is 0.35 down to y = 250, about 0.68 at 305, and 1 from 360 on. It comes
            // after the skin, feature and hair tints so that it darkens them all.
            const float k = 0.35f + 0.65f * SmoothStep(250, 360, static_cast<float>(y));
            Color& c = albedo.At(x, y);
            const float keep = hat.At(x, y);
            // Full hat coverage gives a factor of 1, so the brim does not darken itself.
            const float m = keep + (1 - keep) * k;
            c.r *= m;
            c.g *= m;
            c.b *= m;
        }
    Tint(albedo, hat, Rgb(0x1a1224), 1.0f);
    Tint(albedo, band, Rgb(0x24102c), 1.0f);
    Tint(albedo, buckle, Rgb(0x8a7a48), 1.0f);
    Field shine = Blurred(face, 3);
    shine.Scale(0.4f);
    shine.Add(nose, 0.4f);
    shine.Add(hairOnly, 0.3f);
    shine.Add(buckle, 1.0f);
    Shadowed(albedo, 260, 160, 640);

    Image creature = LightRelief(height, albedo, &shine, MoonLook({0.30f, 0.22f, 0.05f, 1}));
    Image out = Finish(Aura(silhouette, 40, 0.6f, 97), creature);
    GlowingEyes(out, 318, 364, 450, 364, 12, Rgb(0xe8ff30), Rgb(0x70a000));
    out.BleedColor();
    return out;
}

// Sets a hard, glossy mask in front of a soft hood. The colour starts as cloth, and the mask and
// its paint are laid over it.
Image PaintMaskVisitor() {
    const Field hood = Shape(Symmetric({{384, 10}, {250, 30}, {140, 130}, {80, 300}, {60, 520}, {20, 768},
                                        {384, 768}}));
    const Field mask = Shape(Symmetric({{384, 110}, {290, 126}, {228, 200}, {206, 310}, {214, 420},
                                        {246, 524}, {306, 606}, {384, 640}}));
    const Points holeLeft = {{232, 352}, {270, 316}, {334, 320}, {360, 352}, {326, 378}, {268, 376}};
    const Field holes = Both(holeLeft);
    const Field slit = Shape({{262, 486}, {300, 514}, {384, 530}, {468, 514}, {506, 486}, {500, 500},
                              {470, 530}, {384, 550}, {298, 530}, {268, 500}});

    Field height = Dome(hood, 60, 60, 12);
    // Folds of the cloth fall from the crown.
    const Field drape = NoiseField(90, 160, 3, 101);
    // The sine makes folds about 163 pixels apart (26 times two pi) and 14 high. The noise shifts
    // their phase by up to about 3 radians per unit, which bends them, and the hood's coverage
    // keeps the surroundings flat.
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x)
            height.At(x, y) += hood.At(x, y) * 14 * std::sin((x - 384) / 26.0f + drape.At(x, y) * 3);
    Field maskHeight = Dome(mask, 110, 50, 8);
    maskHeight.Add(Blurred(Ellipses({{384, 400, 20, 100, 0}}), 18), 18);  // the bridge of the nose
    maskHeight.Add(Blurred(Ellipses({{300, 450, 50, 36, 0}, {468, 450, 50, 36, 0}}), 20), 12);
    maskHeight.Add(Blurred(holes, 6), -70);
    maskHeight.Add(Blurred(slit, 3), -50);
    const Field cracks = Cracks(103, 4, 384, 330, 150, 2.4);
    maskHeight.Add(Blurred(cracks, 0.8f), -3);
    AddGrain(maskHeight, 0.6f, 40, 104);
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) {
            // Blending by coverage confines the mask's holes and cracks to the mask and hides the
            // folds behind it. The added 70 lifts it clear of the cloth.
            const float m = mask.At(x, y);
            height.At(x, y) = height.At(x, y) * (1 - m) + (maskHeight.At(x, y) + 70) * m;
        }

    Field silhouette = hood;
    Field alpha = Blurred(hood, 1.0f);
    // The hood melts into the dark at the bottom.
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) alpha.At(x, y) *= 1 - SmoothStep(560, 768, y) * (1 - mask.At(x, y));
    Image albedo = Filled(alpha, Rgb(0x2a2236));
    Mottle(albedo, Rgb(0x140f1a), Rgb(0x3a3048), 60, 0.6f, 105);
    Tint(albedo, mask, Rgb(0xe8e4dc), 1.0f);
    Mottle(albedo, Rgb(0xc8c0b4), Rgb(0xf4f0ea), 80, 0.0f, 106);
    // Painted like an old doll: faded cheeks, thin high brows, a crimson smile,
    // and black streaks that ran from the eyes.
    Field cheeks = Blurred(Ellipses({{290, 460, 40, 28, 0}, {478, 460, 40, 28, 0}}), 24);
    Tint(albedo, cheeks, Rgb(0xd08a8a), 0.6f);
    const Field brows = Strokes({{{250, 286}, {290, 262}, {340, 270}}, {{518, 286}, {478, 262}, {428, 270}}}, 4);
    Tint(albedo, Blurred(brows, 1), Rgb(0x2a1a1a), 0.9f);
    const Field lips = Blurred(Shape({{250, 480}, {300, 500}, {384, 512}, {468, 500}, {518, 480}, {508, 506},
                                      {470, 548}, {384, 568}, {298, 548}, {260, 506}}), 2);
    Tint(albedo, lips, Rgb(0x7a0c14), 0.9f);
    const Field streaks = Tapered({{{282, 378}, {284, 420}, {280, 470}, {286, 520}, {282, 560}},
                                   {{318, 376}, {320, 410}, {316, 450}},
                                   {{478, 378}, {480, 430}, {476, 480}, {480, 540}, {476, 590}},
                                   {{450, 376}, {452, 400}, {448, 432}}},
                                  7);
    Tint(albedo, Blurred(streaks, 1.5f), Rgb(0x0e0a0c), 0.85f);
    // Cracks, eye holes and mouth slit are tinted after all the paint, so that neither the lips
    // nor the streaks can cover an opening. The slit lies wholly inside the lip shape.
    Tint(albedo, Blurred(cracks, 0.7f), Rgb(0x2a2220), 1.0f);
    Tint(albedo, Blurred(holes, 3), Rgb(0x000000), 1.0f);
    Tint(albedo, Blurred(slit, 2), Rgb(0x050000), 1.0f);
    // Gloss comes from the mask alone, which leaves the cloth matt.
    Field shine = mask;
    shine.Scale(0.9f);
    Shadowed(albedo, 280, 220, 620);

    ReliefLook look = MoonLook({0.20f, 0.10f, 0.22f, 1});
    // A higher exponent than MoonLook's 24 tightens the highlights, as on glazed porcelain. The
    // look is a local copy, so the other creatures keep theirs.
    look.shininess = 40;
    Image creature = LightRelief(height, albedo, &shine, look);
    Image out = Finish(Aura(silhouette, 40, 0.7f, 107), creature);
    // Something looks out from behind the eye holes.
    GlowingEyes(out, 300, 350, 468, 350, 6, Rgb(0xd8f0ff), Rgb(0x305070));
    out.BleedColor();
    return out;
}
