// The installer's target builder: what a typed drive and subdirectory make.
#include <gtest/gtest.h>

#include "setup/target.h"

namespace setup {
namespace {

// Puts pairs of drive and subdirectory lines through BuildTarget and compares each result with the
// exact path expected, or with nothing where the pair must be refused. The calls share no state,
// so rows can be added in any order. Inputs stand as they would after the installer's
// upper-casing.
TEST(BuildTarget, TakesDriveLettersAndDosPathsBelowTheRoot) {
    struct Case {
        std::string drive, subdirectory;
        std::optional<std::string> target;
    };
    const std::string longLine(200, 'A');
    const Case cases[] = {
        {"C", "GLIMMRPD", "C:\\GLIMMRPD"},
        {"D:", "GLIMMRPD", "D:\\GLIMMRPD"},
        {"D", "\\GAMES\\GLIM", "D:\\GAMES\\GLIM"},  // one leading backslash removed
        {"Z", "A.B\\C_D.EXT\\$$$", "Z:\\A.B\\C_D.EXT\\$$$"},
        {"C; RM -RF X", "GLIMMRPD", std::nullopt},
        {"C", "C; RM -RF X", std::nullopt},
        {"C", "..\\..", std::nullopt},
        {"C", "GAMES\\..\\..\\ETC", std::nullopt},
        {"C", ".", std::nullopt},
        {"C", "\\\\SERVER\\SHARE", std::nullopt},
        {"C", "GAMES\\", std::nullopt},
        {"C", "", std::nullopt},
        {"C", "\\", std::nullopt},
        {"C", "LONGDIRNAME", std::nullopt},  // never cut to eight letters behind the user's back
        {"C", "A.TOOL", std::nullopt},
        {"C", "A*", std::nullopt},
        {"C", "A/B", std::nullopt},
        {"C", "A:B", std::nullopt},
        {"C", "A B", std::nullopt},
        {"C", "/ETC/PASSWD", std::nullopt},
        {"C", "glimmrpd", std::nullopt},  // the installer upper-cases before it builds
        {"", "GLIMMRPD", std::nullopt},
        {"CD", "GLIMMRPD", std::nullopt},
        {"1", "GLIMMRPD", std::nullopt},
        {":", "GLIMMRPD", std::nullopt},
        {"C::", "GLIMMRPD", std::nullopt},
        {longLine, "GLIMMRPD", std::nullopt},
        {"C", longLine, std::nullopt},
        {"C", "AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\EEEEEEEE\\FFFFFF", std::nullopt},  // 51 characters
        {"C", "AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\EEEEEEEE\\FFFFF", "C:\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\EEEEEEEE\\FFFFF"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BuildTarget(c.drive, c.subdirectory), c.target) << "'" << c.drive << "' '" << c.subdirectory << "'";
    }
}

}  // namespace
}  // namespace setup
