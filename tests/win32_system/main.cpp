// The Windows system tests; started with the order of a killed save in its
// environment, the program is that save's child instead.
#include "win32_system/system_fixture.h"

int main(int argc, char** argv) {
    const int child = pled::test::save_as_child_if_asked();
    if (child >= 0) return child;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
