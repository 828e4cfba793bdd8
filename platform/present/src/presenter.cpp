// The presenter: the SDL window and audio device, pumped from the user
// interface thread's waits.
#include "presenter.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/files.h"
#include "platform/gdi.h"
#include "platform/resources.h"
#include "platform/sound.h"
#include "platform/threads.h"
#include "platform/ui_screen.h"

namespace platform::present {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A draw peeks the queue thousands of times; SDL is asked at most this often.
constexpr auto kPumpEvery = milliseconds(3);
// Frames at most this often (about 60 a second) while the screen changes
// or input comes; when it has been quiet for a while, a look every 50 ms
// (composing and reading a frame costs about half a millisecond).
constexpr auto kFrameEvery = milliseconds(16);
constexpr auto kQuietFrameEvery = milliseconds(50);
constexpr auto kQuietAfter = milliseconds(500);
// How often a blocked wait is made to look again, so that SDL's events
// (which cannot wake it) are read.
constexpr auto kWakeEvery = milliseconds(8);
// Start-up counts as idle once the queue has stayed empty this long.
constexpr auto kIdleFor = milliseconds(150);
// A program that never goes idle (a timer always about to fire) is shot
// after this long anyway, with a word on stderr, rather than left running.
// A start-up that is merely slow (a sanitizer build drawing a country's map
// on a busy machine takes well over 15 s) must still be waited for: the
// bound only ends a program that never settles.
constexpr auto kIdleAtMost = std::chrono::seconds(60);
// A timer due within this many milliseconds is work still to come.
constexpr DWORD kTimerSoonMs = 20;
// An unattended close (after a screenshot) asks again after this long when
// the program is idle with its main window still there.
constexpr auto kCloseAgainAfter = std::chrono::seconds(3);
// A modal that has not ended this long after being asked is ended.
constexpr auto kAnswerGrace = milliseconds(1000);

Presenter* g_presenter = nullptr;  // the one open presenter (its thread only)
std::atomic<bool> g_closeRaised{false};

void PumpThunk() {
  if (g_presenter) g_presenter->Pump();
}

void RaiseThunk() {
  if (g_presenter) g_presenter->Raise();
}

// The virtual key of an SDL key, 0 for keys that come as text or not at all.
int VirtualKey(SDL_Keycode key) {
  switch (key) {
    case SDLK_UP: return VK_UP;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_PAGEUP: return 0x21;    // VK_PRIOR
    case SDLK_PAGEDOWN: return 0x22;  // VK_NEXT
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return VK_RETURN;
    case SDLK_BACKSPACE: return VK_BACK;
    case SDLK_ESCAPE: return VK_ESCAPE;
    case SDLK_F1: return VK_F1;
    case SDLK_F5: return 132;  // the action key's second code
    default: return 0;
  }
}

// The desktop's further keys: Tab, Delete, Home, End, Insert and the
// Shift and Ctrl keys themselves (GetKeyState follows their messages).
int DesktopKey(SDL_Keycode key) {
  switch (key) {
    case SDLK_TAB: return VK_TAB;
    case SDLK_DELETE: return VK_DELETE;
    case SDLK_HOME: return VK_HOME;
    case SDLK_END: return VK_END;
    case SDLK_INSERT: return VK_INSERT;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return VK_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return VK_CONTROL;
    default: return 0;
  }
}

// The Shift and Ctrl bits of a mouse message, from the keys held now.
WPARAM HeldKeys() {
  const SDL_Keymod mod = SDL_GetModState();
  return ((mod & KMOD_SHIFT) ? MK_SHIFT : 0) | ((mod & KMOD_CTRL) ? MK_CONTROL : 0);
}

SDL_SystemCursor SdlSystemCursor(int id) {
  switch (id) {
    case 32513: return SDL_SYSTEM_CURSOR_IBEAM;
    case 32514: return SDL_SYSTEM_CURSOR_WAIT;
    case 32515: return SDL_SYSTEM_CURSOR_CROSSHAIR;
    case 32642: return SDL_SYSTEM_CURSOR_SIZENWSE;
    case 32643: return SDL_SYSTEM_CURSOR_SIZENESW;
    case 32644: return SDL_SYSTEM_CURSOR_SIZEWE;
    case 32645: return SDL_SYSTEM_CURSOR_SIZENS;
    case 32646: return SDL_SYSTEM_CURSOR_SIZEALL;
    case 32648: return SDL_SYSTEM_CURSOR_NO;
    case 32649: return SDL_SYSTEM_CURSOR_HAND;
    case 32650: return SDL_SYSTEM_CURSOR_WAITARROW;
    default: return SDL_SYSTEM_CURSOR_ARROW;
  }
}

}  // namespace

std::u16string Utf16FromUtf8(const char* s) {
  std::u16string out;
  const auto* p = reinterpret_cast<const unsigned char*>(s);
  while (*p) {
    char32_t c = *p;
    int more = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    ++p;
    if (more < 0) {
      out += u'\uFFFD';
      continue;
    }
    if (more > 0) c &= (0x3F >> more);
    bool ok = true;
    for (int i = 0; i < more; ++i, ++p) {
      if ((*p & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      c = (c << 6) | (*p & 0x3F);
    }
    // Overlong forms and surrogate halves are no characters either.
    static constexpr char32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
    if (!ok || c > 0x10FFFF || c < kLeast[more] || (c >= 0xD800 && c <= 0xDFFF)) {
      out += u'\uFFFD';
    } else if (c >= 0x10000) {
      c -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (c >> 10));
      out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
  }
  return out;
}

namespace {

// The button a close presses in a dialog or message box: Cancel, else No,
// else OK.
int CloseAnswer(HWND modal) {
  if (GetDlgItem(modal, IDCANCEL)) return IDCANCEL;
  if (GetDlgItem(modal, IDNO)) return IDNO;
  return IDOK;
}

bool IsRunningModal(HWND h) {
  for (const auto& m : platform::ui::RunningModals())
    if (m.hwnd == h) return true;
  return false;
}

bool OnThread(HWND h, DWORD thread) { return GetWindowThreadProcessId(h, nullptr) == thread; }

// Whether a sound device may be there: a driver named by the user, sound
// cards, or a sound server's socket. Without any, SDL's probing of the
// sound libraries only fills stderr with their complaints.
bool AudioWorthTrying() {
  for (const char* name : {"SDL_AUDIODRIVER", "PULSE_SERVER"}) {
    const char* v = std::getenv(name);
    if (v && *v) return true;
  }
  if (::access("/dev/snd", F_OK) == 0) return true;
  if (const char* run = std::getenv("XDG_RUNTIME_DIR")) {
    for (const char* socket : {"/pulse/native", "/pipewire-0"})
      if (::access((std::string(run) + socket).c_str(), F_OK) == 0) return true;
  }
  return false;
}

}  // namespace

Presenter::Presenter(HINSTANCE instance) : instance_(instance) {}

Presenter::~Presenter() { Close(); }

void Presenter::RaiseClose() { g_closeRaised.store(true); }

void Presenter::Raise() {
  if (!window_) return;
  SDL_RaiseWindow(window_);
  // Without a window manager raising does not move the keyboard, and the
  // window that had it (a second start's, now closed) left it nowhere.
  SDL_SetWindowInputFocus(window_);
}

bool Presenter::Open(bool offscreen, std::string* error) {
  // Signals are the program's: SIGINT and SIGTERM close it through Main.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // The picture is made in memory: the window's own pixel buffer is all it
  // needs, never a GPU renderer (which would load a GL driver for nothing).
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (offscreen) SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    std::string first = SDL_GetError();
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "dummy", SDL_HINT_OVERRIDE);
    if (!offscreen || SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      *error = first;
      SDL_ResetHints();
      return false;
    }
  }
  videoUp_ = true;
  // The screen the program chose: the handheld's doubled, a desktop's as it is.
  width_ = platform::ui::Screen::Width();
  height_ = platform::ui::Screen::Height();
  scale_ = ScreenScale();
  desktop_ = platform::ui::Screen::Desktop();
  window_ = SDL_CreateWindow(desktop_ ? "Qarn" : "QarnHH", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             width_ * scale_, height_ * scale_, SDL_WINDOW_SHOWN);
  if (!window_) {
    *error = SDL_GetError();
    Close();
    return false;
  }
  scaled_ = SDL_CreateRGBSurfaceWithFormat(0, width_ * scale_, height_ * scale_, 32, SDL_PIXELFORMAT_RGB888);
  SDL_StartTextInput();
  // Sound is a nicety: no device, no sound.
  if (AudioWorthTrying() && SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
    audioUp_ = true;
    SDL_AudioSpec want{};
    want.freq = 44100;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 2048;
    audio_ = SDL_OpenAudioDevice(nullptr, 0, &want, &audioSpec_, 0);
    if (audio_) {
      SDL_PauseAudioDevice(audio_, 0);
      // Synchronous clips: queued at once and waited for until the device
      // has taken the last of them (its buffer is about 50 ms).
      platform::sound::SetSyncPlayer([this](const std::uint8_t* wav, std::size_t size) {
        Play(wav, size);
        while (SDL_GetQueuedAudioSize(audio_) > 0) SDL_Delay(5);
        SDL_Delay(50);
      });
    }
  }
  soundsSeen_ = platform::sound::Log().size();  // what was logged before is not played
  thread_ = GetCurrentThreadId();
  g_presenter = this;
  g_closeRaised.store(false);
  // The queue of this thread exists from now on, so its waits pump.
  MSG m;
  PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE);
  platform::ui::SetEventPump(thread_, &PumpThunk);
  platform::ui::SetBroughtToFrontHook(&RaiseThunk);
  stop_.store(false);
  waker_ = std::thread([this] {
    while (!stop_.load()) {
      std::this_thread::sleep_for(kWakeEvery);
      platform::base::WakeThread(thread_);
    }
  });
  openedAt_ = Clock::now();
  Present(true);
  return true;
}

void Presenter::Close() {
  if (waker_.joinable()) {
    stop_.store(true);
    waker_.join();
  }
  if (g_presenter == this) {
    platform::ui::SetBroughtToFrontHook(nullptr);
    platform::ui::SetEventPump(thread_, nullptr);
    g_presenter = nullptr;
  }
  platform::sound::SetSyncPlayer(nullptr);
  if (audio_) SDL_CloseAudioDevice(audio_);
  audio_ = 0;
  if (audioUp_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  audioUp_ = false;
  if (scaled_) SDL_FreeSurface(scaled_);
  scaled_ = nullptr;
  for (auto& [handle, cursor] : cursors_)
    if (cursor) SDL_FreeCursor(cursor);
  cursors_.clear();
  cursorShown_ = nullptr;
  if (window_) SDL_DestroyWindow(window_);
  window_ = nullptr;
  if (videoUp_) {
    SDL_StopTextInput();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
    SDL_ResetHints();
  }
  videoUp_ = false;
}

void Presenter::Pump(bool force) {
  if (inPump_ || !window_) return;
  const auto now = Clock::now();
  if (!force && now - lastPump_ < kPumpEvery) return;
  inPump_ = true;
  lastPump_ = now;
  SDL_Event e;
  while (SDL_PollEvent(&e)) Handle(e);
  if (g_closeRaised.exchange(false)) RequestClose();
  MainWindow();
  if (desktop_) FollowCursor();
  const auto every = now - lastActivity_ < kQuietAfter ? kFrameEvery : kQuietFrameEvery;
  if (force || now - lastFrame_ >= every) {
    PlayNewSounds();
    Present();
  }
  if (closing_) {
    StepClose();
  } else if (!shotPath_.empty() && !shot_) {
    StepScreenshot();
  }
  inPump_ = false;
}

SDL_Point Presenter::ToScreen(int x, int y) const {
  int w = width_ * scale_, h = height_ * scale_;
  if (window_) SDL_GetWindowSize(window_, &w, &h);
  auto map = [](int v, int size, int screen) {
    if (size <= 0) return 0;
    return std::clamp(static_cast<int>(static_cast<long long>(v) * screen / size), 0, screen - 1);
  };
  return {map(x, w, width_), map(y, h, height_)};
}

// The desktop's mouse: both buttons, every move, the wheel, with the
// Shift and Ctrl bits; double clicks are the screen's to make.
void Presenter::DesktopMouse(const SDL_Event& e) {
  using platform::ui::Screen;
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.button != SDL_BUTTON_LEFT && e.button.button != SDL_BUTTON_RIGHT) return;
      const SDL_Point p = ToScreen(e.button.x, e.button.y);
      Screen::MouseButton(e.button.button == SDL_BUTTON_LEFT ? Screen::Button::Left : Screen::Button::Right,
                          e.type == SDL_MOUSEBUTTONDOWN, p.x, p.y, HeldKeys());
      return;
    }
    case SDL_MOUSEMOTION: {
      const SDL_Point p = ToScreen(e.motion.x, e.motion.y);
      Screen::MouseMove(p.x, p.y, HeldKeys());
      return;
    }
    case SDL_MOUSEWHEEL: {
      int x = 0, y = 0;
      SDL_GetMouseState(&x, &y);
      const SDL_Point p = ToScreen(x, y);
      const int notches = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
      if (notches != 0) Screen::Wheel(p.x, p.y, notches * WHEEL_DELTA, HeldKeys());
      return;
    }
    default:
      return;
  }
}

// The window's pointer follows SetCursor: the system's own cursors by
// kind, a module's from its picture and hot spot.
void Presenter::FollowCursor() {
  HCURSOR want = GetCursor();
  if (want == cursorShown_) return;
  cursorShown_ = want;
  SDL_Cursor* cursor = nullptr;
  auto it = cursors_.find(want);
  if (it != cursors_.end()) {
    cursor = it->second;
  } else {
    platform::ui::CursorShape shape;
    if (want && platform::ui::CursorShapeOf(want, &shape)) {
      if (shape.system) {
        cursor = SDL_CreateSystemCursor(SdlSystemCursor(shape.system));
      } else if (!shape.argb.empty()) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(shape.argb.data(), shape.width, shape.height, 32,
                                                            shape.width * 4, SDL_PIXELFORMAT_ARGB8888);
        if (s) {
          cursor = SDL_CreateColorCursor(s, shape.hotX, shape.hotY);
          SDL_FreeSurface(s);
        }
      }
    }
    cursors_[want] = cursor;
  }
  SDL_SetCursor(cursor ? cursor : SDL_GetDefaultCursor());
}

void Presenter::Handle(const SDL_Event& e) {
  using platform::ui::Screen;
  lastActivity_ = Clock::now();
  switch (e.type) {
    case SDL_QUIT:
      RequestClose();
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) RequestClose();
      if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
        frameShown_ = false;  // shown again at the next frame
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEMOTION:
    case SDL_MOUSEWHEEL:
      if (desktop_) {
        DesktopMouse(e);
        break;
      }
      if (e.type == SDL_MOUSEBUTTONDOWN && e.button.button == SDL_BUTTON_LEFT && !penDown_) {
        SDL_Point p = ToScreen(e.button.x, e.button.y);
        penDown_ = true;
        Screen::TapDown(p.x, p.y);
      } else if (e.type == SDL_MOUSEMOTION && penDown_) {
        SDL_Point p = ToScreen(e.motion.x, e.motion.y);
        Screen::TapMove(p.x, p.y);
      } else if (e.type == SDL_MOUSEBUTTONUP && e.button.button == SDL_BUTTON_LEFT && penDown_) {
        SDL_Point p = ToScreen(e.button.x, e.button.y);
        penDown_ = false;
        Screen::TapUp(p.x, p.y);
      }
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      if (e.key.keysym.sym == SDLK_F1 && !InModal()) {
        if (e.type == SDL_KEYDOWN) Help();
      } else if (int vk = VirtualKey(e.key.keysym.sym)) {
        Key(vk, e.type == SDL_KEYUP);
      } else if (int more = desktop_ ? DesktopKey(e.key.keysym.sym) : 0) {
        Key(more, e.type == SDL_KEYUP);
      }
      break;
    case SDL_TEXTINPUT:
      Chars(e.text.text);
      break;
    default:
      break;
  }
}

void Presenter::Key(int vk, bool up) { platform::ui::Screen::Key(vk, up); }

bool Presenter::InModal() const {
  HWND fg = GetForegroundWindow();
  return fg && IsRunningModal(fg);
}

void Presenter::Help() {
  // Outside a dialog the help key is the shell's Help: WM_HELP to the
  // foreground window, naming the focus. (In a dialog the key itself goes,
  // and the dialog's own loop asks for help.)
  HWND fg = GetForegroundWindow();
  if (!fg) return;
  HWND focus = GetFocus();
  help_ = HELPINFO{};
  help_.cbSize = sizeof(HELPINFO);
  help_.iContextType = HELPINFO_WINDOW;
  help_.hItemHandle = focus ? focus : fg;
  help_.iCtrlId = focus ? GetDlgCtrlID(focus) : 0;
  PostMessageW(fg, WM_HELP, 0, reinterpret_cast<LPARAM>(&help_));
}

void Presenter::Chars(const char* utf8) {
  // Typed text goes where keys go: the focus, else the foreground window.
  HWND target = GetFocus();
  if (!target) target = GetForegroundWindow();
  if (!target) return;
  for (char16_t c : Utf16FromUtf8(utf8)) PostMessageW(target, WM_CHAR, c, 1);
}

bool Presenter::Present(bool force) {
  if (!window_) return false;
  lastFrame_ = Clock::now();
  HBITMAP bmp = platform::ui::Screen::Composite();
  bool read = ReadScreenPixels(bmp, &next_);
  DeleteObject(bmp);
  if (!read) return false;
  if (!force && frameShown_ && next_ == frame_) return false;
  frame_.swap(next_);
  lastActivity_ = lastFrame_;
  SDL_Surface* ws = SDL_GetWindowSurface(window_);
  if (!ws) return false;
  if (ws->format->format == SDL_PIXELFORMAT_RGB888 && ws->w == width_ * scale_ && ws->h == height_ * scale_) {
    if (SDL_LockSurface(ws) != 0) return false;
    ScaleBy(scale_, frame_.data(), width_, height_, width_, static_cast<std::uint32_t*>(ws->pixels), ws->pitch / 4);
    SDL_UnlockSurface(ws);
  } else if (scaled_) {
    // A window surface of another format or size (a window manager that
    // resized it): scale into our own surface, and let SDL convert.
    ScaleBy(scale_, frame_.data(), width_, height_, width_, static_cast<std::uint32_t*>(scaled_->pixels),
            scaled_->pitch / 4);
    SDL_BlitScaled(scaled_, nullptr, ws, nullptr);
  }
  SDL_UpdateWindowSurface(window_);
  frameShown_ = true;
  return true;
}

HWND Presenter::MainWindow() {
  if (main_ && IsWindow(main_)) return main_;
  main_ = nullptr;
  for (HWND h : platform::ui::Screen::ZOrder()) {
    if (!OnThread(h, thread_) || GetWindow(h, GW_OWNER) || !IsWindowVisible(h) || IsRunningModal(h)) continue;
    main_ = h;
    // The window's title is the program's name.
    char16_t title[64] = {};
    GetWindowTextW(h, title, 64);
    std::string narrow;
    for (const char16_t* t = title; *t; ++t) narrow += *t < 0x80 ? static_cast<char>(*t) : '?';
    if (window_ && !narrow.empty()) SDL_SetWindowTitle(window_, narrow.c_str());
    break;
  }
  return main_;
}

void Presenter::RequestClose() { closing_ = true; }

void Presenter::StepClose() {
  const auto now = Clock::now();
  auto modals = platform::ui::RunningModals();
  if (!modals.empty()) {
    // The innermost first; the next one only once it has gone.
    HWND top = modals.back().hwnd;
    const int answer = CloseAnswer(top);
    auto it = asked_.find(top);
    if (it == asked_.end()) {
      asked_[top] = now;
      PostMessageW(top, WM_COMMAND, MAKEWPARAM(answer, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(top, answer)));
    } else if (now - it->second > kAnswerGrace) {
      // It would not go as its button asked: end it, so the close cannot hang.
      EndDialog(top, answer);
      it->second = now;
    }
    return;
  }
  if (unattended_) {
    // Nobody is there to answer what the shut-down may ask: the close stays
    // under way, ending each box it opens, and a close the program refused
    // (its window still there, nothing left to do) is asked again.
    if (closeSent_ && (now - closeSentAt_ < kCloseAgainAfter || !platform::ui::QueueIdle(thread_, 0))) return;
    closeSent_ = true;
    closeSentAt_ = now;
  } else {
    closing_ = false;
    asked_.clear();
  }
  if (HWND m = MainWindow()) {
    PostMessageW(m, WM_CLOSE, 0, 0);
  } else {
    PostQuitMessage(0);  // nothing to close: the message loop ends
  }
}

void Presenter::ShootWhenIdle(const std::string& path) {
  shotPath_ = path;
  shot_ = false;
  shotFailed_ = false;
  idleSeen_ = false;
}

void Presenter::StepScreenshot() {
  const auto now = Clock::now();
  bool shown = false;
  for (HWND h : platform::ui::Screen::ZOrder())
    if (OnThread(h, thread_) && IsWindowVisible(h)) shown = true;
  const bool late = now - openedAt_ > kIdleAtMost;
  if (!late) {
    if (!shown || !platform::ui::QueueIdle(thread_, kTimerSoonMs)) {
      idleSeen_ = false;
      return;
    }
    if (!idleSeen_) {
      idleSeen_ = true;
      idleSince_ = now;
      return;
    }
    if (now - idleSince_ < kIdleFor) return;
  } else {
    std::fprintf(stderr, "the program did not go idle within %lld s: screenshot taken as it is\n",
                 static_cast<long long>(kIdleAtMost.count()));
  }
  Present(true);
  shot_ = true;
  unattended_ = true;
  if (!platform::ui::Screen::SaveScreenshot(shotPath_.c_str())) {
    shotFailed_ = true;
    std::fprintf(stderr, "cannot write the screenshot %s\n", shotPath_.c_str());
  }
  RequestClose();
}

void Presenter::PlayNewSounds() {
  using platform::sound::Played;
  std::vector<Played> log = platform::sound::Log();
  if (log.size() < soundsSeen_) soundsSeen_ = 0;  // the log was cleared
  for (std::size_t i = soundsSeen_; i < log.size(); ++i) {
    const Played& p = log[i];
    if (!audio_ || p.heard) continue;  // a synchronous clip has been played already
    switch (p.kind) {
      case Played::Kind::Stop:
        SDL_ClearQueuedAudio(audio_);
        break;
      case Played::Kind::Resource:
        if (auto* module = platform::ui::ModuleOf(instance_)) {
          auto [data, size] = module->Binary(platform::ui::BinaryType::Sound, p.id);
          if (data) Play(data, size);
        }
        break;
      case Played::Kind::File: {
        std::ifstream in(platform::MapPath(p.name), std::ios::binary);
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!bytes.empty()) Play(bytes.data(), bytes.size());
        break;
      }
      case Played::Kind::Beep:
        break;  // no clip behind a beep
    }
  }
  soundsSeen_ = log.size();
}

void Presenter::Play(const std::uint8_t* wav, std::size_t size) {
  SDL_RWops* rw = SDL_RWFromConstMem(wav, static_cast<int>(size));
  if (!rw) return;
  SDL_AudioSpec spec{};
  Uint8* buf = nullptr;
  Uint32 len = 0;
  if (!SDL_LoadWAV_RW(rw, 1, &spec, &buf, &len)) return;
  SDL_AudioCVT cvt{};
  int built = SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, audioSpec_.format,
                                audioSpec_.channels, audioSpec_.freq);
  if (built < 0) {
    SDL_FreeWAV(buf);
    return;
  }
  // A new clip replaces the one playing.
  SDL_ClearQueuedAudio(audio_);
  if (built == 0) {
    SDL_QueueAudio(audio_, buf, len);
  } else {
    std::vector<Uint8> work(static_cast<std::size_t>(len) * static_cast<std::size_t>(cvt.len_mult));
    std::memcpy(work.data(), buf, len);
    cvt.buf = work.data();
    cvt.len = static_cast<int>(len);
    if (SDL_ConvertAudio(&cvt) == 0) SDL_QueueAudio(audio_, work.data(), static_cast<Uint32>(cvt.len_cvt));
  }
  SDL_FreeWAV(buf);
}

}  // namespace platform::present
