// The presenter's parts, for Main, the tests and the benchmark: options,
// the frame (composite to 32-bit pixels, x2 scaling), and the Presenter,
// which owns the SDL window and audio device and is pumped from the user
// interface thread's waits.
#pragma once

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui.h"

namespace platform::present {

// --- Options -------------------------------------------------------------------------
struct Options {
  std::string screenshot;          // empty: none asked
  std::vector<std::string> words;  // everything else, for the command line
};
// False with `error` set for an unknown option or a missing file name.
bool ParseOptions(int argc, char** argv, Options* out, std::string* error);
// Whether a file can be created (or rewritten) at `path`; leaves no file
// behind that was not there.
bool CanWrite(const std::string& path);
// The words joined by spaces, as the command line WinMain receives.
std::u16string CommandLine(const std::vector<std::string>& words);
// Typed text as SDL gives it (UTF-8) in UTF-16 units; each malformed or
// cut sequence becomes U+FFFD.
std::u16string Utf16FromUtf8(const char* utf8);

// --- Frames --------------------------------------------------------------------------
// The handheld's screen is shown doubled; a desktop's as it is.
constexpr int kScale = 2;
int ScreenScale();
// The bitmap's pixels as 0x00RRGGBB, rows top-down; false for a bitmap that
// is not the screen's size. A 32-bit DIB section (a desktop's composite)
// is read row by row as it is; anything else through GetDIBits.
bool ReadScreenPixels(HBITMAP bitmap, std::vector<std::uint32_t>* out);
// Each source pixel becomes a 2 x 2 block. Pitches are in pixels.
void ScaleX2(const std::uint32_t* src, int width, int height, int srcPitch, std::uint32_t* dst, int dstPitch);
// Each source pixel becomes a scale x scale block (1: rows copied).
void ScaleBy(int scale, const std::uint32_t* src, int width, int height, int srcPitch, std::uint32_t* dst,
             int dstPitch);

// --- The presenter ---------------------------------------------------------------------
class Presenter {
 public:
  // `instance` is the module whose sound resources the logged PlaySound
  // calls name.
  explicit Presenter(HINSTANCE instance);
  ~Presenter();
  Presenter(const Presenter&) = delete;
  Presenter& operator=(const Presenter&) = delete;

  // Opens SDL video (offscreen when asked, or when there is no display;
  // dummy where offscreen is missing), the 480 x 640 window and, where
  // there is a device, audio. Installs the event pump on the calling
  // thread and starts the waker that makes its waits look again every few
  // milliseconds. False with `error` when no video driver opens.
  bool Open(bool offscreen, std::string* error);
  // Stops pumping, closes the window and SDL.
  void Close();

  // Everything one look of a wait does: SDL events, a pending signal,
  // new logged sounds, the frame, the close and the screenshot steps. At
  // most once every few milliseconds unless forced (a draw peeks the queue
  // thousands of times).
  void Pump(bool force = false);
  // One SDL event turned into messages (or a close request).
  void Handle(const SDL_Event& e);
  // Composes the screen and shows it when it changed since the last frame
  // (or when forced); true when it was shown.
  bool Present(bool force = false);

  // Starts the close sequence: open message boxes and dialogs end,
  // innermost first, as their Cancel would (No in a Yes/No box, OK where
  // there is neither), then the main window gets WM_CLOSE.
  void RequestClose();
  bool Closing() const { return closing_; }
  // Asks for the composite to be saved once the thread goes idle, then a
  // close.
  void ShootWhenIdle(const std::string& path);
  bool ShotTaken() const { return shot_; }
  bool ShotFailed() const { return shotFailed_; }

  SDL_Window* Window() const { return window_; }
  SDL_AudioDeviceID AudioDevice() const { return audio_; }
  // The window the close sequence sends WM_CLOSE to: the first top-level
  // window without an owner that the pump saw on this thread.
  HWND MainWindow();
  // The screen point under a window pixel.
  SDL_Point ToScreen(int x, int y) const;

  // Set from a signal handler; the next pump starts the close.
  static void RaiseClose();
  // Brings the desktop window up with the keyboard: another start of the
  // program asked this one to the front.
  void Raise();
  // The cursor the window shows now (what SetCursor last set, as the last
  // pump found it).
  HCURSOR CursorShown() const { return cursorShown_; }

 private:
  void StepClose();
  void StepScreenshot();
  void PlayNewSounds();
  void Play(const std::uint8_t* wav, std::size_t size);
  void Key(int vk, bool up);
  bool InModal() const;
  void Help();
  void Chars(const char* utf8);
  void DesktopMouse(const SDL_Event& e);
  void FollowCursor();

  HINSTANCE instance_;
  DWORD thread_ = 0;
  // The screen shown: its size, how many window pixels a screen pixel
  // takes, and whether it is a desktop's (mouse, more keys, cursors).
  int width_ = 0;
  int height_ = 0;
  int scale_ = kScale;
  bool desktop_ = false;
  HCURSOR cursorShown_ = nullptr;
  std::map<HCURSOR, SDL_Cursor*> cursors_;
  SDL_Window* window_ = nullptr;
  SDL_Surface* scaled_ = nullptr;  // 480 x 640 XRGB, when the window's surface differs
  SDL_AudioDeviceID audio_ = 0;
  SDL_AudioSpec audioSpec_{};
  bool videoUp_ = false;
  bool audioUp_ = false;
  std::vector<std::uint32_t> frame_;  // the last frame shown
  std::vector<std::uint32_t> next_;   // the frame being read
  bool frameShown_ = false;
  std::chrono::steady_clock::time_point lastPump_{};
  std::chrono::steady_clock::time_point lastFrame_{};
  std::chrono::steady_clock::time_point lastActivity_{};  // last input or changed frame
  bool inPump_ = false;
  bool penDown_ = false;
  HELPINFO help_{};  // what the last WM_HELP posted points at
  std::size_t soundsSeen_ = 0;
  HWND main_ = nullptr;
  // Closing.
  bool closing_ = false;
  std::map<HWND, std::chrono::steady_clock::time_point> asked_;  // modals asked to end, and when
  bool unattended_ = false;  // after a screenshot: the close goes on until the program ends
  bool closeSent_ = false;
  std::chrono::steady_clock::time_point closeSentAt_{};
  // Screenshot.
  std::string shotPath_;
  bool shot_ = false;
  bool shotFailed_ = false;
  bool idleSeen_ = false;
  std::chrono::steady_clock::time_point idleSince_{};
  std::chrono::steady_clock::time_point openedAt_{};
  // The waker.
  std::atomic<bool> stop_{false};
  std::thread waker_;
};

}  // namespace platform::present
