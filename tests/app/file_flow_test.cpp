/*
 * Runs FileFlow from a dropped file to a job request, with scripted dialogs in place of real ones.
 * Each test writes a config, queues the answers the user would give, calls process_one, then
 * checks three things: the returned request, what each dialog was opened with, and what the config
 * file holds afterwards. Answers are used up in order, so a test must queue one for each dialog it
 * expects to open.
 */
#include <gtest/gtest.h>

#include <deque>

#include "app/file_flow.h"
#include "settings/config.h"
#include "support/fixtures.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using orvane::Config;
using orvane::CropOutcome;
using orvane::CropSkip;
using orvane::Image;
using orvane::Placement;
using orvane::PlacementOutcome;
using orvane::Rect;

namespace {

// Answers each dialog from a script and records what it was opened with.
struct ScriptedDialogs : orvane::DialogFactory {
    // crop() takes from the front without checking for an empty queue, so a dialog that opens
    // without a queued answer is undefined behaviour, not a clean test failure. The same holds for
    // placements.
    std::deque<CropOutcome> crops;
    // The comma fold pushes the answers from left to right, so they are handed out in the order
    // written. Moving them avoids the copies an initializer list would make of each image.
    template <class... Outcomes>
    void crop_answers(Outcomes... outcomes) {
        (crops.push_back(std::move(outcomes)), ...);
    }
    std::deque<PlacementOutcome> placements;
    // Grows over the whole test and is not cleared between calls to process_one, so the size
    // checks count all crops so far.
    std::vector<orvane::CropStart> crop_starts;
    // Notes only whether the base was an image, which is enough to tell a cropped picture from the
    // file itself.
    struct Opened {
        bool base_is_image;
        Placement start;
        QString title;
    };
    std::vector<Opened> placer_opened;

    CropOutcome crop(const fs::path&, const orvane::CropStart& start) override {
        crop_starts.push_back(start);
        CropOutcome next = std::move(crops.front());
        crops.pop_front();
        return next;
    }
    PlacementOutcome place(const orvane::PlacementRequest& r) override {
        placer_opened.push_back({std::holds_alternative<Image>(r.base), r.start, r.title});
        PlacementOutcome next = placements.front();
        placements.pop_front();
        return next;
    }
};

CropOutcome cropped(Rect rect, const char* aspect, std::vector<Rect> blur) {
    return {Image(10, 10, orvane::rgba(1, 2, 3)), rect, aspect, std::move(blur)};
}
// A skip carries no selection, no preset and no blur, unlike a cancel, which is the
// default-constructed outcome.
CropOutcome skipped() { return {CropSkip{}, std::nullopt, std::nullopt, {}}; }
CropOutcome cancelled_crop() { return {}; }
// Size 25 and opacity 55 differ from the 20 and 70 in settings(), so a saved value shows whether
// it came from the dialog or from the old record.
PlacementOutcome placed(double x, double y, bool skip = false) {
    orvane::WatermarkStyle style;
    style.outline_enabled = true;
    style.rotation_deg = 30;
    return {Placement{orvane::Anchor::Custom, x, y, 25.0, 55.0, style, {}}, skip};
}
PlacementOutcome redo() { return {orvane::RedoCrop{}, false}; }

// dir comes first because file is built from it. The tests never write photo.png, so the flow has
// to work from its path alone.
struct FileFlowTest : ::testing::Test {
    TempDir dir;
    ScriptedDialogs dialogs;
    std::optional<orvane::SettingsStore> store;
    fs::path file = dir / "photo.png";

    // The config must be on disk before the store opens it. The store is a member so that it
    // outlives the returned FileFlow; a second call destroys the previous store, so finish with
    // the earlier flow first.
    orvane::FileFlow flow(Config cfg) {
        write_test_png(dir / "mark.png", 40, 20);
        cfg["watermark_path"] = (dir / "mark.png").string();
        orvane::save_config(cfg, dir / "config.json");
        store.emplace(dir / "config.json");
        return orvane::FileFlow(*store, dialogs);
    }
    // Reads the file again instead of asking the store, so it sees what was really written. It
    // needs a config that loads, since the result is dereferenced unchecked.
    Config saved() const { return *orvane::load_config(dir / "config.json"); }
};

Config settings(bool crop, bool preview) {
    return {{"wm_type", "image"}, {"position", "右下"}, {"size_percent", 20}, {"opacity", 70},
            {"crop_on_drop", crop}, {"preview_on_drop", preview}};
}

}  // namespace

TEST_F(FileFlowTest, BothSwitchesOffHandsTheFileAndTheSettingsToTheJob) {
    auto f = flow(settings(false, false));
    const auto request = f.process_one(file);
    ASSERT_TRUE(request);
    EXPECT_EQ(std::get<fs::path>(request->base_src), file);
    EXPECT_FALSE(request->order);  // the job reads the settings' own placement
    EXPECT_EQ(request->settings["position"], "右下");
    EXPECT_TRUE(dialogs.crop_starts.empty());
    EXPECT_TRUE(dialogs.placer_opened.empty());
}

TEST_F(FileFlowTest, KindNoneSkipsThePlacementAndMissingSwitchesOpenBoth) {
    Config none = settings(true, true);
    none["wm_type"] = "none";
    auto f = flow(none);
    dialogs.crop_answers(skipped());
    ASSERT_TRUE(f.process_one(file));
    EXPECT_EQ(dialogs.crop_starts.size(), 1u);
    EXPECT_TRUE(dialogs.placer_opened.empty());

    // With both switches erased from the record, the crop and the placement must open as if they
    // were on.
    Config bare = settings(true, true);
    bare.erase("crop_on_drop");
    bare.erase("preview_on_drop");
    auto g = flow(bare);
    dialogs.crop_answers(skipped());
    dialogs.placements = {placed(0.5, 0.5)};
    ASSERT_TRUE(g.process_one(file));
    EXPECT_EQ(dialogs.crop_starts.size(), 2u);
    EXPECT_EQ(dialogs.placer_opened.size(), 1u);
}

TEST_F(FileFlowTest, CancelInEitherDialogStartsNoJobAndWritesNothing) {
    auto f = flow(settings(true, true));
    const std::string before = read_bytes(dir / "config.json");
    dialogs.crop_answers(cancelled_crop());
    EXPECT_FALSE(f.process_one(file));
    dialogs.crop_answers(skipped());
    // A default-constructed outcome stands for closing the placement dialog without a choice.
    dialogs.placements = {PlacementOutcome{}};
    EXPECT_FALSE(f.process_one(file));
    EXPECT_EQ(read_bytes(dir / "config.json"), before);
}

// Three rounds: the first crop is confirmed with r, "16:9" and b, the second is skipped, the third
// is confirmed. Each redo starts the next crop from what is remembered, so round two gets all
// three values, while round three gets r and "16:9" but no blur, because the skip dropped it.
TEST_F(FileFlowTest, RedoReopensTheCropWithWhatItsLastOkLeft) {
    auto f = flow(settings(true, true));
    const Rect r{10, 20, 300, 200}, b{1, 1, 50, 50};
    dialogs.crop_answers(cropped(r, "16:9", {b}), skipped(), cropped({0, 0, 5, 5}, "", {}));
    dialogs.placements = {redo(), redo(), placed(0.5, 0.5)};
    const auto request = f.process_one(file);
    ASSERT_TRUE(request);
    ASSERT_EQ(dialogs.crop_starts.size(), 3u);
    EXPECT_FALSE(dialogs.crop_starts[0].rect);
    EXPECT_EQ(dialogs.crop_starts[1].rect, r);
    EXPECT_EQ(dialogs.crop_starts[1].aspect, "16:9");
    EXPECT_EQ(dialogs.crop_starts[1].blur_rects, std::vector<Rect>{b});
    EXPECT_EQ(dialogs.crop_starts[2].rect, r);  // the skip kept selection and preset
    EXPECT_EQ(dialogs.crop_starts[2].aspect, "16:9");
    EXPECT_TRUE(dialogs.crop_starts[2].blur_rects.empty());
    EXPECT_TRUE(dialogs.placer_opened[0].base_is_image);
    EXPECT_FALSE(dialogs.placer_opened[1].base_is_image);  // after "skip": the file itself
    EXPECT_TRUE(std::holds_alternative<Image>(request->base_src));
}

TEST_F(FileFlowTest, RedoWithTheCropSwitchedOffShowsTheCropFromThenOn) {
    auto f = flow(settings(false, true));
    // The placement opens first, and each redo leads to a crop and then a new placement: place,
    // crop, place, crop, place. That makes three placements for two crops.
    dialogs.placements = {redo(), redo(), placed(0.5, 0.5)};
    dialogs.crop_answers(skipped(), skipped());
    ASSERT_TRUE(f.process_one(file));
    ASSERT_EQ(dialogs.crop_starts.size(), 2u);
    EXPECT_FALSE(dialogs.crop_starts[0].rect);
    EXPECT_EQ(dialogs.placer_opened.size(), 3u);
}

TEST_F(FileFlowTest, OkWritesThePlacementAndTheJobCopyIsCustom) {
    auto f = flow(settings(false, true));
    dialogs.placements = {placed(0.25, 0.125)};
    const auto request = f.process_one(file);
    ASSERT_TRUE(request);
    const auto& opened = dialogs.placer_opened.at(0);
    EXPECT_EQ(opened.title, "位置調整 — photo.png");
    EXPECT_EQ(opened.start.x_ratio, 0.75);  // the record had no ratios
    EXPECT_EQ(opened.start.y_ratio, 0.85);
    EXPECT_EQ(opened.start.size_percent, 20);
    EXPECT_EQ(opened.start.opacity, 70);

    // Read back from the file: the number types are what the file holds.
    const Config after = saved();
    // The saved record keeps its named position even though the placement handed to the job is
    // Custom.
    EXPECT_EQ(after["position"], "右下");
    EXPECT_EQ(after["wm_color"], nullptr);
    EXPECT_EQ(after["outline_enabled"], true);
    EXPECT_EQ(after["wm_flip_h"], false);
    const struct {
        const char* key;
        double value;
        bool real;
    } numbers[] = {
        {"x_ratio", 0.25, true},
        {"y_ratio", 0.125, true},
        {"size_percent", 25, true},       // a real, though the record held the integer 20
        {"opacity", 55, true},            // changed in the dialog: a real
        {"outline_width_pct", 3, true},   // the default, written as a real
        {"wm_rotation_deg", 30, false},   // an integer
    };
    for (const auto& n : numbers) {
        // Numbers compare equal across forms, so 25 and 25.0 both pass here. The two checks below
        // are what tell an integer from a real.
        EXPECT_EQ(after[n.key], n.value) << n.key;
        EXPECT_EQ(after[n.key].is_number_float(), n.real) << n.key << " is " << after[n.key].dump();
        EXPECT_EQ(after[n.key].is_number_integer(), !n.real) << n.key << " is " << after[n.key].dump();
    }
    ASSERT_TRUE(request->order);
    EXPECT_EQ(request->order->placement, std::get<Placement>(placed(0.25, 0.125).result));
    EXPECT_EQ(request->order->placement.anchor, orvane::Anchor::Custom);
    EXPECT_EQ(request->order->source.kind, orvane::WatermarkKind::Image);
}

// An opacity the dialog handed back unchanged keeps the stored number's
// form; a changed one is written as the real the dialog holds.
TEST_F(FileFlowTest, OpacityKeepsAnIntegerOnlyWhenLeftAlone) {
    // The form depends on the stored number as well as on the change: 70 returned as 70 stays an
    // integer, while 70.0 returned as 70 stays a real.
    const struct {
        Config stored;
        double returned;
        bool real;
    } cases[] = {
        {70, 70, false},
        {70, 75, true},
        {70.0, 70, true},
        {70.5, 70.5, true},
    };
    for (const auto& c : cases) {
        Config cfg = settings(false, true);
        cfg["opacity"] = c.stored;
        // Rewrites the config and reopens the store for each case, so no value carries over from
        // the case before.
        auto f = flow(cfg);
        PlacementOutcome choice = placed(0.5, 0.5);
        std::get<Placement>(choice.result).opacity = c.returned;
        dialogs.placements = {choice};
        ASSERT_TRUE(f.process_one(file));
        const Config written = saved()["opacity"];
        EXPECT_EQ(written, c.returned) << c.stored.dump();
        EXPECT_EQ(written.is_number_float(), c.real) << c.stored.dump() << " -> " << c.returned << ": " << written.dump();
    }
}

// The request still carries an order, but its source kind is None. The record keeps "image" and
// takes the new ratios, so the skip applies to this one file.
TEST_F(FileFlowTest, SkipIsSavedLikeOkAndOnlyTheJobGoesWithoutWatermark) {
    auto f = flow(settings(false, true));
    dialogs.placements = {placed(0.25, 0.125, /*skip=*/true)};
    const auto request = f.process_one(file);
    ASSERT_TRUE(request);
    ASSERT_TRUE(request->order);
    EXPECT_EQ(request->order->source.kind, orvane::WatermarkKind::None);
    EXPECT_EQ(saved()["wm_type"], "image");
    EXPECT_EQ(saved()["x_ratio"], 0.25);
}

// No placement answer is queued, because the missing size must raise the error before that dialog
// is reached.
TEST_F(FileFlowTest, MissingSizeFailsBeforeThePlacementOpens) {
    Config cfg = settings(false, true);
    cfg.erase("size_percent");
    auto f = flow(cfg);
    EXPECT_THROW(f.process_one(file), std::runtime_error);
    EXPECT_TRUE(dialogs.placer_opened.empty());
}
