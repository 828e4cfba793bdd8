// The stand-in host program's window: a frame over the desktop screen with
// a toolbar row (zoom in, zoom out, the level, the pan tool, the units
// switch), the map view (the host map
// drawn with the data's attribution in its lower right corner), a tab strip
// with the host's own "Layers" tab and the tabs of the components it
// loads, the tab area, and a status line reading the pointer's latitude
// and longitude.
//
// Components (SetComponents) are loaded through the framework by ProgID
// when they are installed; a component's tab is its control activated in
// place in the tab area. The host's own component (host/desktop_services.h)
// offers the program's scheme as framework items (kSchemeColours, Arial 8
// normal and bold, a brush of colours [0] and [1]) and takes the focus when
// a page hands it over. What the program does with a component's tab is in
// docs/host-framework.md.
//
// The map view: a left drag pans by exactly the pixels dragged (unless a
// hook takes the pointer first); the wheel and + and - change the level
// (4 to 20) about the point under the pointer. Tab and Shift+Tab walk the
// toolbar, the tab strip and the shown tab's controls; the arrows switch
// tabs while the strip has the focus.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "host/framework.h"
#include "host/host_object.h"
#include "platform/ui.h"

// The program's WinMain: imports the extracts (SetExtracts, else the words
// of the command line, else the default extract), makes its host object
// (the framework over the imported host) and the windows on the screen the
// process chose, and runs the message loop until the frame goes. 1 when an
// extract does not import or the windows cannot be made. The thread is
// initialised for COM (apartment) first.
int HostWinMain(HINSTANCE instance, HINSTANCE previous, LPWSTR commandLine, int show);

namespace hostapp {

// The layout, in pixels of the frame's client area (the whole screen).
inline constexpr int kToolbarHeight = 30;
inline constexpr int kTabStripHeight = 24;
inline constexpr int kTabAreaHeight = 150;
inline constexpr int kStatusHeight = 22;
inline constexpr int kMinLevel = 4;
inline constexpr int kMaxLevel = 20;

// The controls' ids.
inline constexpr int kZoomIn = 101;
inline constexpr int kZoomOut = 102;
inline constexpr int kLevel = 103;
inline constexpr int kMapView = 110;
inline constexpr int kTabStrip = 120;
inline constexpr int kTabArea = 121;
inline constexpr int kStatus = 130;
inline constexpr int kPanTool = 106;  // the host's pan tool: a component's tool or capture lets go of the map
inline constexpr int kUnits = 107;    // the units switch: statute miles or kilometres (preference 10030)
inline constexpr int kLayersFirst = 200;  // the Layers tab's check boxes, one per source

// The scheme the program offers its components: colours [0] control
// background, [1] dialog background, [2] lines, [3], [4] text, [5]; fonts
// Arial 8 points (11 pixels) normal and bold.
inline constexpr COLORREF kSchemeColours[6] = {RGB(0xFB, 0xF8, 0xEF), RGB(0xE4, 0xEA, 0xF2), RGB(0x5A, 0x6E, 0x86),
                                               RGB(0xA8, 0xB8, 0xCC), RGB(0x1C, 0x24, 0x30), RGB(0x2F, 0x6F, 0xB0)};
inline constexpr int kSchemeFontHeight = -11;

// The extracts the next HostWinMain imports (the program's main gives its
// arguments here, so paths keep their spaces); empty: the command line's
// words, else `DefaultExtract`.
void SetExtracts(std::vector<std::string> extracts);
// The ProgIDs of the components the next HostWinMain loads, in order (each
// one installed gets its tab after "Layers"); none by default.
void SetComponents(std::vector<std::string> progIds);
void SetDefaultExtract(std::string path);

// The program while HostWinMain runs (on its thread), for the host's own
// objects, tests and the benchmark; null otherwise.
class HostApp {
 public:
  virtual ~HostApp() = default;
  virtual HWND Frame() const = 0;
  virtual HWND MapView() const = 0;
  virtual host::HostObject& Host() = 0;
  // The host's COM-shaped framework over Host(): what the components the
  // program loads by ProgID meet (host/framework.h).
  virtual host::HostFramework& Framework() = 0;
  // Adds a tab to the strip with the window shown in the tab area while it
  // is chosen (a child of TabArea(), made by the caller); its index.
  virtual int AddTab(const std::u16string& caption, HWND page) = 0;
  // Chooses a tab: a component's tab hears it (docs/host-framework.md).
  virtual void ChooseTab(int index) = 0;
  virtual int ChosenTab() const = 0;
  virtual HWND TabArea() const = 0;
  virtual HWND TabStrip() const = 0;
  // The cookie of the component whose tab it is, 0 for the program's own.
  virtual SHORT TabComponent(int index) const = 0;
  // The window the tab shows (a component's: its control's), or null.
  virtual HWND TabWindow(int index) const = 0;
  // Called with each mouse message of the map view before the view's own
  // handling; true takes it (a component's tool holding the view).
  virtual void SetMapMouseHook(std::function<bool(UINT, WPARAM, LPARAM)> hook) = 0;
  // The level changed about a point of the view (client coordinates).
  virtual void ZoomAbout(int level, POINT at) = 0;
  // The units switch: 0 statute miles, 1 kilometres; the components hear
  // preference 10030.
  virtual void SetUnitSystem(LONG units) = 0;
  virtual LONG UnitSystem() const = 0;
};
HostApp* Running();

// The program's start and end without its message loop (HostWinMain is
// these around the loop): imports the extracts and makes the windows; null
// (with a word on stderr) when an import or a window fails. StopHost
// destroys what is left. The benchmarks and tests that drive the windows
// themselves use them.
HostApp* StartHost(HINSTANCE instance, const std::vector<std::string>& extracts, int show);
void StopHost();
// The program's message loop: the +, = and - keys, then the dialog keys of
// the frame, then dispatch; the WM_QUIT code.
int RunHostLoop();

// The status line's text for a geographic point.
std::u16string PointerText(double lon, double lat);

}  // namespace hostapp
