// libvips as the program starts it.
#include <gtest/gtest.h>

#include <vips/vips.h>

namespace orvane {
namespace {

// The loaders the decoders call are there; the optional modules, whose
// loading slowed every start, are not (a machine without them passes too).
TEST(ImageLibrary, StartsWithoutItsOptionalModules) {
    for (const char* loader : {"jpegload_source", "tiffload_source", "webpload_source", "pngload"})
        EXPECT_NE(vips_type_find("VipsOperation", loader), GType(0)) << loader;
    for (const char* module_loader : {"heifload", "magickload", "pdfload", "jxlload", "openslideload"})
        EXPECT_EQ(vips_type_find("VipsOperation", module_loader), GType(0)) << module_loader;
}

}  // namespace
}  // namespace orvane
