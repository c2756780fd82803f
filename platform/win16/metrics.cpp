// System metrics and colours of a 640 x 480 VGA display.
#include "platform/win16/user.h"

namespace win16 {

int GetSystemMetrics(int index) {
    switch (index) {
        case SM_CXSCREEN: return 640;
        case SM_CYSCREEN: return 480;
        case SM_CXVSCROLL: return 17;
        case SM_CYHSCROLL: return 17;
        case SM_CYCAPTION: return 20;
        case SM_CXBORDER: return 1;
        case SM_CYBORDER: return 1;
        case SM_CXDLGFRAME: return 4;
        case SM_CYDLGFRAME: return 4;
        case SM_CYVTHUMB: return 17;
        case SM_CXHTHUMB: return 17;
        case SM_CXICON: return 32;
        case SM_CYICON: return 32;
        case SM_CXCURSOR: return 32;
        case SM_CYCURSOR: return 32;
        case SM_CYMENU: return 18;
        case SM_CXFULLSCREEN: return 640;
        case SM_CYFULLSCREEN: return 460;
        case SM_MOUSEPRESENT: return 1;
        case SM_CYVSCROLL: return 17;
        case SM_CXHSCROLL: return 17;
        case SM_CXMIN: return 100;
        case SM_CYMIN: return 26;
        case SM_CXSIZE: return 18;
        case SM_CYSIZE: return 18;
        case SM_CXFRAME: return 4;
        case SM_CYFRAME: return 4;
        case SM_CXMINTRACK: return 100;
        case SM_CYMINTRACK: return 26;
        case SM_CXDOUBLECLK: return 4;
        case SM_CYDOUBLECLK: return 4;
        default: return 0;
    }
}

COLORREF GetSysColor(int index) {
    static const COLORREF kColours[] = {
        RGB(192, 192, 192),  // scroll bar
        RGB(0, 128, 128),    // desktop
        RGB(0, 0, 128),      // active caption
        RGB(255, 255, 255),  // inactive caption
        RGB(255, 255, 255),  // menu
        RGB(255, 255, 255),  // window
        RGB(0, 0, 0),        // window frame
        RGB(0, 0, 0),        // menu text
        RGB(0, 0, 0),        // window text
        RGB(255, 255, 255),  // caption text
        RGB(192, 192, 192),  // active border
        RGB(192, 192, 192),  // inactive border
        RGB(255, 255, 255),  // application workspace
        RGB(0, 0, 128),      // highlight
        RGB(255, 255, 255),  // highlighted text
        RGB(192, 192, 192),  // button face
        RGB(128, 128, 128),  // button shadow
        RGB(128, 128, 128),  // gray text
        RGB(0, 0, 0),        // button text
        RGB(0, 0, 0),        // inactive caption text
        RGB(255, 255, 255),  // button highlight
    };
    if (index < 0 || index >= static_cast<int>(std::size(kColours))) return 0;
    return kColours[index];
}

}  // namespace win16
