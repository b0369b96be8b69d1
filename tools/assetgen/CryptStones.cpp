// The stonework of the crypt scene: the crypt itself and three groups of
// graves, each painted at its place on the canvas.
#include <cmath>

#include "CryptLayout.h"

namespace cryptart {

Image PaintCryptBuilding() {
    // The building is painted from back to front into one image: roof, side, front wall, door,
    // columns, pediment, steps, ivy, ground. Later parts hide the edges of earlier ones, so the
    // order of the calls matters.
    const Frame& f = kCryptFrame;
    Image out(f.w, f.h);
    const Light light = MoonLightAt(840, 430, 0.5f);
    // The base material. The other stones are copied from it, directly or through trim, and then
    // adjusted, so a change here reaches those that don't override it. Each copy gets its own
    // seed.
    Stone marble;
    marble.albedo = Rgb(0x9a98a8);
    marble.bevel = 2.0f;
    marble.grain = 0.4f;
    marble.grime = 0.75f;
    marble.grimeTop = 420;
    marble.grimeBottom = 690;
    marble.cracks = 0.55f;
    marble.lit = 0.85f;
    marble.seed = 701;

    // Roof: the slate plane running back from the pediment, turned from the moon.
    Stone slate = marble;
    slate.albedo = Rgb(0x4a4c62);
    slate.grime = 0.3f;
    slate.grimeTop = 260;
    slate.grimeBottom = 345;
    slate.lit = 0.35f;
    slate.cracks = 0;
    slate.seed = 703;
    PaintStone(out, f, [](cairo_t* cr) {
        AppendPolygon(cr, {{806, 262}, {914, 275}, {1018, 342}, {908, 330}});
    }, slate, light);
    // Ridge tiles catching a little light.
    PaintStone(out, f, [](cairo_t* cr) {
        cairo_set_line_width(cr, 4);
        cairo_move_to(cr, 806, 261);
        cairo_line_to(cr, 914, 274);
        cairo_stroke(cr);
    }, marble, light);

    // Side wall, in the moon's shadow.
    Stone side = marble;
    side.lit = 0.12f;
    side.seed = 705;
    PaintStone(out, f, [](cairo_t* cr) {
        AppendPolygon(cr, {{898, 348}, {1008, 360}, {1008, 646}, {898, 662}});
    }, side, light);
    PaintStone(out, f, [](cairo_t* cr) {
        AppendPolygon(cr, {{906, 328}, {1016, 341}, {1016, 364}, {906, 352}});
        AppendPolygon(cr, {{904, 648}, {1014, 636}, {1014, 660}, {904, 674}});
    }, side, light);
    // A barred slit in the side wall.
    {
        Image slit = PaintVector(f, [](cairo_t* cr) {
            AppendPolygon(cr, {{944, 486}, {944, 432}, {950, 420}, {956, 433}, {956, 485}});
            cairo_set_source_rgba(cr, 0.01, 0.01, 0.03, 1);
            cairo_fill(cr);
            cairo_set_source_rgba(cr, 0.18, 0.18, 0.26, 1);
            cairo_set_line_width(cr, 1.2);
            cairo_move_to(cr, 950, 424);
            cairo_line_to(cr, 950, 486);
            cairo_stroke(cr);
        });
        out.DrawOver(slit, 0, 0);
    }

    // Front: wall, then the order of columns, entablature and pediment.
    PaintStone(out, f, [](cairo_t* cr) { cairo_rectangle(cr, 712, 350, 188, 312); }, marble, light);
    // Courses of ashlar on the front wall.
    Engrave(out, f, [](cairo_t* cr) {
        cairo_set_line_width(cr, 0.8);
        // Created inside the callback, because Engrave runs it twice and the joints of groove and
        // lip have to agree.
        Random random(707);
        for (double y = 372; y < 650; y += 22) {
            cairo_move_to(cr, 712, y);
            cairo_line_to(cr, 900, y);
            // Joints start at a random offset for each course, so they don't line up. The last
            // course starts at 636 and its joints run to 658, where the plinth painted later
            // covers their ends.
            for (double x = 712 + random.Range(10, 40); x < 900; x += random.Range(36, 60)) {
                cairo_move_to(cr, x, y);
                cairo_line_to(cr, x, y + 22);
            }
        }
        cairo_stroke(cr);
    }, light, 0.4f);
    // Shade under the cornice.
    for (int y = 0; y < f.h; ++y)
        for (int x = 0; x < f.w; ++x) {
            const float Y = f.Cy(y), X = f.Cx(x);
            if (Y < 350 || Y > 400 || X < 712 || X > 900) continue;
            Color& p = out.At(x, y);
            // The factor rises from 0.45 at y = 350 to 1 at 395. Columns and door are painted
            // afterwards and so are not darkened.
            const float k = 1 - 0.55f * (1 - SmoothStep(350, 395, Y));
            p = {p.r * k, p.g * k, p.b * k, p.a};
        }

    // The doorway: surround, then the black within and the iron gate.
    Stone trim = marble;
    trim.albedo = Rgb(0xaaa8b6);
    trim.bevel = 2.5f;
    trim.lit = 1.0f;
    trim.seed = 709;
    // One outline serves the surround, the dark fill and the clip of the gate, so the three stay
    // aligned. The arc adds a round head of radius 36 over an opening 72 wide, with its crown at y
    // = 432.
    auto door = [](cairo_t* cr) {
        cairo_move_to(cr, 770, 650);
        cairo_line_to(cr, 770, 468);
        cairo_arc(cr, 806, 468, 36, M_PI, 2 * M_PI);
        cairo_line_to(cr, 842, 650);
        cairo_close_path(cr);
    };
    PaintStone(out, f, [&](cairo_t* cr) {
        // The stroke lies 7 on either side of the outline. The dark fill drawn next covers the
        // inner half, which leaves a surround 7 wide.
        cairo_set_line_width(cr, 14);
        door(cr);
        cairo_stroke(cr);
    }, trim, light);
    {
        Image inside = Coverage(f, [&](cairo_t* cr) {
            door(cr);
            cairo_fill(cr);
        });
        for (int y = 0; y < f.h; ++y)
            for (int x = 0; x < f.w; ++x) {
                Color& p = inside.At(x, y);
                if (p.a <= 0) continue;
                // Steps going down into the dark, barely seen.
                const float Y = f.Cy(y), X = f.Cx(x);
                const float stair = (std::fmod(Y - 600, 14.0f) < 2.0f && Y > 590) ? 0.05f : 0.0f;
                const float depth = SmoothStep(560, 650, Y) * 0.05f;
                const float side = SmoothStep(842, 770, X) * 0.03f;
                p = {0.012f + stair + depth + side * 0.3f, 0.012f + stair + depth + side * 0.3f,
                     0.03f + stair * 1.4f + depth * 1.5f + side, p.a};
            }
        out.DrawOver(inside, 0, 0);
        Image gate = PaintVector(f, [&](cairo_t* cr) {
            door(cr);
            // The bars run up to y = 440, which near the jambs is above the curve of the head; the
            // clip trims them to the arch.
            cairo_clip(cr);
            for (int pass = 0; pass < 2; ++pass) {
                // Dark iron first, then a moonlit edge on each bar.
                if (pass == 0) cairo_set_source_rgba(cr, 0.06, 0.06, 0.09, 1);
                else cairo_set_source_rgba(cr, 0.45, 0.47, 0.6, 0.8);
                // The light pass shifts 0.9 left and up. With half its own width that makes 0.9 +
                // 0.4 = 1.3, exactly the edge of the 2.6 wide dark bar.
                const double shift = pass == 0 ? 0 : -0.9;
                cairo_set_line_width(cr, pass == 0 ? 2.6 : 0.8);
                for (double x = 776; x < 840; x += 8) {
                    cairo_move_to(cr, x + shift, 650);
                    cairo_line_to(cr, x + shift, 440);
                }
                for (double y : {500.0, 590.0}) {
                    cairo_move_to(cr, 770, y + shift);
                    cairo_line_to(cr, 842, y + shift);
                }
                cairo_stroke(cr);
            }
        });
        out.DrawOver(gate, 0, 0);
    }
    PaintStone(out, f, [](cairo_t* cr) {
        // Keystone.
        AppendPolygon(cr, {{800, 438}, {812, 438}, {815, 420}, {797, 420}});
    }, trim, light);

    // Columns: big bevel rounds them.
    Stone column = marble;
    column.albedo = Rgb(0xb0aebb);
    column.bevel = 7;
    column.lit = 1.0f;
    column.seed = 711;
    // Both columns stand equally far from the centre line at x = 806: one starts 84 left of it,
    // the other is 22 wide and ends at 890. Capital and base follow the shaft and cover its ends.
    for (double x : {722.0, 868.0}) {
        PaintStone(out, f, [x](cairo_t* cr) { cairo_rectangle(cr, x, 360, 22, 282); }, column, light);
        PaintStone(out, f, [x](cairo_t* cr) {
            cairo_rectangle(cr, x - 5, 352, 32, 10);
            cairo_rectangle(cr, x - 3, 362, 28, 5);
            cairo_rectangle(cr, x - 5, 640, 32, 10);
        }, trim, light);
        // Flutes.
        Engrave(out, f, [x](cairo_t* cr) {
            cairo_set_line_width(cr, 1.0);
            // Three flutes, at 5, 10 and 15 across the shaft, stop short of the capital and base.
            for (double k = 5; k < 20; k += 5) {
                cairo_move_to(cr, x + k, 370);
                cairo_line_to(cr, x + k, 634);
            }
            cairo_stroke(cr);
        }, light, 0.35f);
    }

    // Entablature and pediment.
    PaintStone(out, f, [](cairo_t* cr) { cairo_rectangle(cr, 704, 328, 204, 24); }, trim, light);
    Engrave(out, f, [](cairo_t* cr) {
        cairo_set_line_width(cr, 1);
        cairo_move_to(cr, 704, 336);
        cairo_line_to(cr, 908, 336);
        cairo_move_to(cr, 704, 344);
        cairo_line_to(cr, 908, 344);
        cairo_stroke(cr);
    }, light, 0.5f);
    Stone tympanum = marble;
    tympanum.lit = 0.7f;
    tympanum.seed = 713;
    PaintStone(out, f, [](cairo_t* cr) {
        AppendPolygon(cr, {{704, 330}, {806, 266}, {908, 330}});
    }, tympanum, light);
    PaintStone(out, f, [](cairo_t* cr) {
        cairo_set_line_width(cr, 8);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
        AppendPolyline(cr, {{698, 332}, {806, 263}, {914, 332}});
        cairo_stroke(cr);
    }, trim, light);
    // A winged skull in the tympanum, in low relief.
    Stone relief = trim;
    relief.bevel = 1.2f;
    relief.seed = 715;
    // Skull and wings are gathered into one coverage image first, so the relief is shaped as a
    // single form.
    PaintStone(out, f, Coverage(f, [](cairo_t* cr) {
        AppendIcon(cr, "death-skull", 792, 287, 28, 30);
        cairo_fill(cr);
        // Wings either side.
        for (int s = -1; s <= 1; s += 2) {
            cairo_move_to(cr, 806 + s * 14, 302);
            cairo_curve_to(cr, 806 + s * 30, 290, 806 + s * 44, 296, 806 + s * 56, 304);
            cairo_curve_to(cr, 806 + s * 44, 306, 806 + s * 30, 312, 806 + s * 14, 310);
            cairo_close_path(cr);
        }
        cairo_fill(cr);
    }), relief, light);
    // Cross on the apex and urns on the corners.
    PaintStone(out, f, [](cairo_t* cr) {
        cairo_rectangle(cr, 801, 208, 10, 56);
        cairo_rectangle(cr, 788, 222, 36, 9);
        for (double x : {708.0, 904.0}) {
            AppendPolyline(cr, {{x - 8, 332}, {x + 8, 332}, {x + 5, 326}});
            cairo_curve_to(cr, x + 11, 320, x + 9, 310, x + 4, 307);
            cairo_line_to(cr, x + 4, 303);
            cairo_line_to(cr, x - 4, 303);
            cairo_line_to(cr, x - 4, 307);
            cairo_curve_to(cr, x - 9, 310, x - 11, 320, x - 5, 326);
            cairo_close_path(cr);
        }
    }, trim, light);

    // Plinth and steps.
    PaintStone(out, f, [](cairo_t* cr) { cairo_rectangle(cr, 706, 648, 200, 26); }, trim, light);
    Stone riser = marble;
    riser.lit = 0.45f;
    riser.seed = 717;
    Stone tread = trim;
    tread.lit = 1.2f;
    tread.seed = 719;
    // Each row holds left, right and top. The riser spans top + 4 to top + 16 and the next tread
    // starts at top + 14, so no gap opens between steps; drawing downwards lets a lower step cover
    // the foot of the one above.
    const float steps[3][3] = {{762, 850, 662}, {752, 860, 676}, {740, 872, 690}};
    for (const auto& s : steps) {
        PaintStone(out, f, [&](cairo_t* cr) { cairo_rectangle(cr, s[0], s[2] + 4, s[1] - s[0], 12); }, riser, light);
        PaintStone(out, f, [&](cairo_t* cr) { cairo_rectangle(cr, s[0], s[2], s[1] - s[0], 5); }, tread, light);
    }

    // Ivy creeping up the lit corner.
    {
        Image ivy = PaintVector(f, [](cairo_t* cr) {
            Random random(721);
            for (int vine = 0; vine < 3; ++vine) {
                double x = 712 + vine * 6, y = 672;
                const double topY = 470 + vine * 45;
                // Each round climbs at least 5, so the loop ends. The three vines stop near 470,
                // 515 and 560.
                while (y > topY) {
                    const double nx = x + random.Range(-4, 5), ny = y - random.Range(5, 9);
                    cairo_set_source_rgba(cr, 0.05, 0.07, 0.06, 1);
                    cairo_set_line_width(cr, 1.2);
                    cairo_move_to(cr, x, y);
                    cairo_line_to(cr, nx, ny);
                    cairo_stroke(cr);
                    // Leaves thin out with height: the chance of one is 1 at the root and nears
                    // 0.4 at the top.
                    const double density = 1.0 - (672 - y) / (672 - topY) * 0.6;
                    for (int leaf = 0; leaf < 3; ++leaf) {
                        if (random.Uniform() > density) continue;
                        const double lx = nx + random.Range(-9, 9), ly = ny + random.Range(-5, 5);
                        const double r = random.Range(2.2f, 4.2f);
                        const float tone = random.Uniform();
                        cairo_set_source_rgba(cr, 0.06 + 0.05 * tone, 0.10 + 0.08 * tone, 0.09 + 0.07 * tone, 1);
                        cairo_arc(cr, lx, ly, r, 0, 2 * M_PI);
                        cairo_fill(cr);
                        if (random.Uniform() < 0.5f) {
                            cairo_set_source_rgba(cr, 0.35, 0.45, 0.5, 0.55);
                            cairo_arc(cr, lx - r * 0.35, ly - r * 0.35, r * 0.45, 0, 2 * M_PI);
                            cairo_fill(cr);
                        }
                    }
                    x = nx;
                    y = ny;
                }
            }
        });
        out.DrawOver(ivy, 0, 0);
    }

    // The ground it stands on, with grass against the walls.
    PaintEarth(out, f, 860, 708, 190, 22, 723);
    PaintShadow(out, f, 960, 672, 70, 12, 0.5f);
    // The base line follows the building: 705 beside the steps, 709 in front of them where they
    // reach lowest, and 697 beyond x = 900 along the side wall that recedes.
    PaintGrass(out, f, 725, 700, 1024, [](float x) { return x < 740 || x > 872 ? 705.0f + (x > 900 ? -8 : 0) : 709.0f; },
               26, 260, 12, 0);
    // Soft bottom edge, so the crypt settles into the ground of the backdrop.
    for (int y = 0; y < f.h; ++y) {
        // The fade runs after everything has been painted, so stone, earth and grass dissolve
        // together, from full alpha at 700 to none at 712.
        const float k = 1.0f - SmoothStep(700, 712, f.Cy(y));
        for (int x = 0; x < f.w; ++x) out.At(x, y).a *= k;
    }
    out.BleedColor();
    return out;
}

Image PaintGrave01() {
    const Frame& f = kGrave01Frame;
    Image out(f.w, f.h);
    const Light light = MoonLightAt(920, 660, 0.5f);
    Stone stone;
    stone.albedo = Rgb(0x8e8c9a);
    stone.bevel = 2.5f;
    stone.grain = 0.45f;
    stone.grime = 0.8f;
    stone.grimeTop = 600;
    stone.grimeBottom = 760;
    stone.cracks = 0.5f;
    stone.lit = 0.55f;
    stone.seed = 801;
    // Earth first, then the slab and the chest standing on it. The chest ends at 744, 4 into the
    // slab that starts at 740, so the two overlap.
    PaintEarth(out, f, 922, 758, 120, 26, 803);
    PaintStone(out, f, [](cairo_t* cr) { cairo_rectangle(cr, 836, 740, 172, 22); }, stone, light);
    PaintStone(out, f, [](cairo_t* cr) { cairo_rectangle(cr, 843, 602, 156, 142); }, stone, light);
    Stone recess = stone;
    recess.lit = 0.3f;
    recess.seed = 805;
    PaintStone(out, f, [](cairo_t* cr) { cairo_rectangle(cr, 866, 622, 110, 104); }, recess, light);
    Stone post = stone;
    post.lit = 0.7f;
    post.bevel = 3;
    post.seed = 807;
    PaintStone(out, f, [](cairo_t* cr) {
        cairo_rectangle(cr, 843, 602, 17, 142);
        cairo_rectangle(cr, 982, 602, 17, 142);
    }, post, light);
    {
        Stone relief = post;
        relief.bevel = 1.5f;
        relief.lit = 0.8f;
        relief.seed = 809;
        PaintStone(out, f, Coverage(f, [](cairo_t* cr) {
            AppendIcon(cr, "skull-crossed-bones", 894, 644, 56, 60);
            cairo_fill(cr);
        }), relief, light);
    }
    // The lid: its top catches the moon.
    Stone lid = stone;
    lid.lit = 0.75f;
    lid.grime = 0.4f;
    lid.seed = 811;
    PaintStone(out, f, [](cairo_t* cr) { cairo_rectangle(cr, 830, 592, 182, 13); }, lid, light);
    Stone lidTop = lid;
    lidTop.lit = 1.25f;
    lidTop.albedo = Rgb(0x9c9aaa);
    PaintStone(out, f, [](cairo_t* cr) {
        // The front edge runs from 830 to 1012 like the lid below, and the back edge is 8 shorter
        // at either end, which shows the top in perspective.
        AppendPolygon(cr, {{838, 583}, {1004, 583}, {1012, 592}, {830, 592}});
    }, lidTop, light);
    PaintShadow(out, f, 921, 606, 80, 5, 0.6f);
    // The pumpkin's own shadow, thrown away from the moon.
    PaintShadow(out, f, 946, 589, 42, 4, 0.55f);
    // The lid must be finished before this, since the pumpkin stands on it. PaintPumpkinGlow makes
    // the same call with lit set, so the shapes of the two pictures agree.
    PaintPumpkin(out, f, false);
    PaintGrass(out, f, 813, 768, 1024, [](float) { return 768.0f; }, 34, 380, 40, 0);
    PaintGrass(out, f, 815, 830, 1012, [](float) { return 762.0f; }, 20, 90);
    out.BleedColor();
    return out;
}

Image PaintGrave02() {
    const Frame& f = kGrave02Frame;
    Image out(f.w, f.h);
    PaintEarth(out, f, 190, 790, 320, 70, 901);
    // The near stones are big and dark; the moon rims their edges.
    Stone stone;
    stone.albedo = Rgb(0x5e5e72);
    stone.bevel = 4.0f;
    stone.grain = 0.5f;
    stone.grime = 0.9f;
    stone.grimeTop = 560;
    stone.grimeBottom = 768;
    stone.cracks = 0.6f;
    stone.lit = 0.6f;
    stone.seed = 903;

    // Leaning round-headed stone with its edge showing.
    const Light l1 = MoonLightAt(125, 620, 0.4f);
    // Returns a painter for the leaning stone, moved sideways by dx. It turns about the foot, so
    // the lean swings the top about 25 to the left and leaves the base in place.
    auto bigStone = [](double dx) {
        return [dx](cairo_t* cr) {
            cairo_save(cr);
            cairo_translate(cr, 125 + dx, 780);
            cairo_rotate(cr, -0.09);
            AppendRoundedStone(cr, -58, 58, -282, 0);
            cairo_restore(cr);
        };
    };
    stone.lit = 0.5f;
    Stone edge = stone;
    edge.lit = 0.95f;
    edge.seed = 905;
    // The lighter copy 9 to the right goes first, and the front covers all but a strip of it,
    // which reads as the stone's thickness.
    PaintStone(out, f, [&](cairo_t* cr) { bigStone(9)(cr); cairo_fill(cr); }, edge, l1);
    PaintStone(out, f, [&](cairo_t* cr) { bigStone(0)(cr); cairo_fill(cr); }, stone, l1);
    Engrave(out, f, [](cairo_t* cr) {
        // Repeats the stone's own placement and turn so the carving leans with it; change these
        // together with bigStone.
        cairo_translate(cr, 125, 780);
        cairo_rotate(cr, -0.09);
        cairo_set_line_width(cr, 3);
        cairo_move_to(cr, 0, -250);
        cairo_line_to(cr, 0, -196);
        cairo_move_to(cr, -16, -233);
        cairo_line_to(cr, 16, -233);
        cairo_stroke(cr);
        cairo_set_line_width(cr, 2.4);
        const double widths[] = {36, 28, 30, 20};
        for (int line = 0; line < 4; ++line) {
            const double y = -172 + line * 16;
            cairo_move_to(cr, -widths[line], y);
            cairo_line_to(cr, widths[line], y);
        }
        cairo_stroke(cr);
    }, l1, 0.55f);

    // A ringed cross.
    const Light l2 = MoonLightAt(310, 600, 0.4f);
    auto ringCross = [](cairo_t* cr) {
        cairo_save(cr);
        cairo_translate(cr, 312, 768);
        cairo_rotate(cr, 0.05);
        cairo_rectangle(cr, -13, -282, 26, 282);
        cairo_rectangle(cr, -50, -228, 100, 24);
        cairo_fill(cr);
        cairo_set_line_width(cr, 9);
        cairo_arc(cr, 0, -216, 30, 0, 2 * M_PI);
        cairo_stroke(cr);
        cairo_restore(cr);
    };
    Stone cross = stone;
    cross.albedo = Rgb(0x7a7a8c);
    cross.bevel = 3;
    cross.seed = 909;
    PaintStone(out, f, Coverage(f, ringCross), cross, l2);
    Engrave(out, f, [](cairo_t* cr) {
        cairo_translate(cr, 312, 768);
        cairo_rotate(cr, 0.05);
        cairo_set_line_width(cr, 1.2);
        cairo_new_sub_path(cr);
        cairo_arc(cr, 0, -216, 8, 0, 2 * M_PI);
        for (int k = 0; k < 4; ++k) {
            const double a = k * M_PI / 2;
            cairo_move_to(cr, std::cos(a) * 10, -216 + std::sin(a) * 10);
            cairo_line_to(cr, std::cos(a) * 40, -216 + std::sin(a) * 40);
        }
        cairo_stroke(cr);
    }, l2, 0.6f);
    // The block is painted after the cross and hides its foot.
    PaintStone(out, f, [](cairo_t* cr) { cairo_rectangle(cr, 282, 722, 62, 50); }, stone, l2);

    // A broken stump of a stone.
    const Light l3 = MoonLightAt(440, 700, 0.4f);
    Stone stump = stone;
    stump.seed = 911;
    stump.lit = 0.75f;
    PaintStone(out, f, [](cairo_t* cr) {
        AppendPolygon(cr, {{412, 772}, {414, 664}, {426, 652}, {434, 668}, {447, 646}, {455, 662}, {468, 672},
                           {472, 772}});
    }, stump, l3);
    PaintShadow(out, f, 200, 752, 200, 18, 0.45f);
    PaintGrass(out, f, 921, 0, 512, [](float x) { return 768.0f - 6 * std::sin(x * 0.02f); }, 46, 620, 0, 70);
    PaintGrass(out, f, 923, 0, 480, [](float x) { return 756.0f + 8 * std::sin(x * 0.013f); }, 30, 300, 0, 60);
    // Vertical fade along the right edge so the patch of ground melts away.
    for (int y = 0; y < f.h; ++y)
        for (int x = 0; x < f.w; ++x) out.At(x, y).a *= 1.0f - SmoothStep(470, 511, f.Cx(x));
    out.BleedColor();
    return out;
}

Image PaintGrave03() {
    const Frame& f = kGrave03Frame;
    Image out(f.w, f.h);
    struct Marker {
        int kind;  // 0 rounded, 1 shouldered, 2 gothic, 3 cross, 4 obelisk
        float left, right, top, base, lean;
    };
    // Nothing rises into the great window above y = 398 between x 135 and 335:
    // the lit window is drawn over these stones.
    const Marker markers[] = {
        {3, 58, 112, 392, 524, 0.14f},  {0, 150, 196, 412, 508, -0.03f}, {1, 226, 264, 430, 502, 0.04f},
        {2, 288, 328, 408, 512, -0.02f}, {4, 396, 436, 346, 532, 0.0f},   {1, 470, 526, 424, 546, -0.1f},
        {3, 530, 556, 470, 552, 0.06f},
    };
    // All earth goes down before any stone, so a patch can't cover a neighbour painted earlier.
    for (const Marker& m : markers) PaintEarth(out, f, (m.left + m.right) / 2 + 4, m.base + 10, (m.right - m.left) * 0.9f, 16, 1001);
    // Counts up per marker, so the look of a stone depends on its place in the table; inserting
    // one changes those after it.
    int seed = 1003;
    for (const Marker& m : markers) {
        const float cx = (m.left + m.right) / 2;
        const Light light = MoonLightAt(cx, (m.top + m.base) / 2, 0.45f);
        Stone stone;
        stone.albedo = m.kind == 4 ? Rgb(0x8a889c) : Rgb(0x7c7c90);
        stone.bevel = 2.0f;
        stone.grain = 0.45f;
        stone.grime = 0.7f;
        stone.grimeTop = m.top;
        stone.grimeBottom = m.base + 20;
        stone.cracks = 0.4f;
        stone.lit = 0.75f;
        stone.haze = 0.12f;
        stone.hazeColor = Rgb(0x2e2e58);
        stone.seed = seed++;
        auto shape = [m, cx](cairo_t* cr) {
            cairo_save(cr);
            cairo_translate(cr, cx, m.base + 6);
            cairo_rotate(cr, m.lean);
            // The origin is the foot, 6 below base so that the stone is sunk into the earth, and t
            // makes up for it: for top 412 and base 508, t is -102 and 514 - 102 = 412. The lean
            // turns about this foot.
            const double l = m.left - cx, r = m.right - cx, t = m.top - m.base - 6;
            switch (m.kind) {
            case 0: AppendRoundedStone(cr, l, r, t, 0); break;
            case 1: AppendShoulderedStone(cr, l, r, t, 0); break;
            case 2: AppendGothicStone(cr, l, r, t, 0); break;
            // In this call left and right set only the thickness: a width of 54 gives 11.9, while
            // the arm length comes from the height.
            case 3: AppendLatinCross(cr, 0, t, 0, (r - l) * 0.22); break;
            case 4:
                // The shaft starts 6 inside the 24 high pedestal, so the two overlap in one fill.
                AppendPolygon(cr, {{l + 4, -18}, {l + 9, t + 22}, {0, t}, {r - 9, t + 22}, {r - 4, -18}});
                cairo_rectangle(cr, l - 6, -24, r - l + 12, 24);
                break;
            }
            cairo_restore(cr);
            cairo_fill(cr);
        };
        if (m.kind != 3) {
            // The stone's thickness, seen on the side turned from the moon.
            Stone thick = stone;
            thick.lit = 0.25f;
            // The copy moves against the light, 5 to the side and 1 up, and is drawn first, so the
            // front leaves just a dark strip of it.
            const float side = light.x > 0 ? -5.0f : 5.0f;
            PaintStone(out, f, [&](cairo_t* cr) {
                cairo_translate(cr, side, -1);
                shape(cr);
            }, thick, light);
        }
        PaintStone(out, f, shape, stone, light);
        PaintShadow(out, f, cx - light.x * 18, m.base + 6, (m.right - m.left) * 0.8f, 5, 0.5f);
    }
    PaintGrass(out, f, 1021, 43, 563, [&](float x) {
        // 600 is the ground where no stone is near. Within 20 of a stone the grass stands 8 below
        // its base, and of several the highest wins: at x = 210 the second stone gives 516 and the
        // third 510, so 510.
        float best = 600;
        for (const Marker& m : markers)
            if (x > m.left - 20 && x < m.right + 20) best = std::min(best, m.base + 8);
        return best;
    }, 16, 520, 0, 0);
    // Fog goes on after the grass so that it covers stones and blades alike; the alpha fade that
    // follows thins the bottom of the layer.
    FogFeet(out, f, 480, 570, 0.4f, 1031);
    // Fade into the fog and ground at the bottom and the sides.
    for (int y = 0; y < f.h; ++y)
        for (int x = 0; x < f.w; ++x) {
            const float k = (1.0f - SmoothStep(548, 604, f.Cy(y)));
            out.At(x, y).a *= k;
        }
    out.BleedColor();
    return out;
}

}  // namespace cryptart
