/*
 * Runs the placement dialog on a sample picture through the function sample_placer returns, once
 * ended by skipping and once by cancelling. The call blocks while the dialog is open, so each
 * reaction is registered before it and works on the dialog from inside. Skipping hands back the
 * starting placement, cancelling hands back nothing.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <QSlider>

#include "app/sample_placer.h"
#include "dialogs/placer/angle_spin_box.h"
#include "dialogs/placer/placer_dialog.h"
#include "dialogs/placer/style_panel.h"
#include "support/fake_services.h"
#include "support/fixtures.h"
#include "support/gui_input.h"
#include "support/temp_dir.h"

TEST(SamplePlacer, SkipCountsAsOkAndCancelGivesNothing) {
    TempDir dir;
    FakeServices fake;
    write_test_png(dir / "sample.png", 400, 300);
    const orvane::Image watermark(100, 50, orvane::rgba(0, 0, 0));
    orvane::Placement start{orvane::Anchor::Custom, 0.5, 0.5, 20, 70, {}, {}};
    // A rotation the dialog gives no control over, to see below that it still comes back
    // unchanged.
    start.style.rotation_deg = 45;
    const orvane::PlaceOnSample place = orvane::sample_placer(fake);

    int opened = 0;
    when_modal_opens<orvane::PlacerDialog>([&](orvane::PlacerDialog& d) {
        ++opened;
        EXPECT_FALSE(d.redo_button);  // no way back to a crop dialog here
        EXPECT_EQ(d.editor().full().width, 400);     // the sample it was given
        // The sample placement keeps neither the rotation, the flips nor another watermark.
        for (QWidget* unkept : std::initializer_list<QWidget*>{d.panel->rotation_slider, d.panel->rotation_spin,
                                                                d.panel->flip_h_button, d.panel->flip_v_button,
                                                                d.panel->reset_button, d.panel->change_button})
            EXPECT_FALSE(unkept->isEnabled());
        EXPECT_TRUE(d.panel->outline_check->isEnabled());
        d.skip_watermark();
    });
    const std::optional<orvane::Placement> skipped = place(nullptr, dir / "sample.png", watermark, start);
    // Without this count the checks inside the reaction could be left out unnoticed, had no dialog
    // opened.
    EXPECT_EQ(opened, 1);
    ASSERT_TRUE(skipped);
    EXPECT_DOUBLE_EQ(skipped->x_ratio, 0.5);
    EXPECT_DOUBLE_EQ(skipped->size_percent, 20);
    EXPECT_EQ(skipped->style.rotation_deg, 45);

    when_modal_opens<orvane::PlacerDialog>([&](orvane::PlacerDialog& d) {
        ++opened;
        d.cancel();
    });
    EXPECT_FALSE(place(nullptr, dir / "sample.png", watermark, start));
    EXPECT_EQ(opened, 2);
}
