#pragma once

#include <QString>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "dialogs/crop/crop_dialog.h"
#include "dialogs/placer/placement_result.h"
#include "job/job.h"
#include "settings/watermark_view.h"

class QWidget;

namespace orvane {

class Prompts;
class SettingsStore;

// How the crop dialog closed, and where its OK left off.
struct CropOutcome {
    CropResult result;
    std::optional<Rect> last_rect;
    std::optional<std::string> last_aspect;
    std::vector<Rect> last_blur_rects;
};

// What the placement dialog starts from.
struct PlacementRequest {
    const JobSource& base;
    const Image& watermark;
    Placement start;
    QString title;
};

struct PlacementOutcome {
    PlacementResult result;
    bool skipped = false;  // closed with スキップ
};

// The two dialogs of one dropped file's flow, so that the flow can be
// driven with scripted answers.
class DialogFactory {
public:
    virtual ~DialogFactory() = default;
    virtual CropOutcome crop(const std::filesystem::path& file, const CropStart& start) = 0;
    virtual PlacementOutcome place(const PlacementRequest& request) = 0;
};

// The real dialogs, modal over `parent`, with the live settings.
class RealDialogs : public DialogFactory {
public:
    RealDialogs(QWidget* parent, SettingsStore& store, Prompts& prompts)
        : parent_(parent), store_(store), prompts_(prompts) {}
    CropOutcome crop(const std::filesystem::path& file, const CropStart& start) override;
    PlacementOutcome place(const PlacementRequest& request) override;

private:
    QWidget* parent_;
    SettingsStore& store_;
    Prompts& prompts_;
};

}  // namespace orvane
