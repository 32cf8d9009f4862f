#include <QApplication>
#include <gtest/gtest.h>

#include "imaging/vips_start.h"

// One QApplication for every test; widgets need it and it must live on the main thread.
int main(int argc, char** argv) {
    if (!orvane::start_image_library(argv[0])) return 1;
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
