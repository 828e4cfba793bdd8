// What the type library KelvoExportLib declares: the two classes, the two
// interfaces through which the export component and its tab control talk,
// the record of the control's state and the export zoom areas.
//
// The interfaces and ControlState are an external interface: identifiers,
// slot order and the record's layout must stay as they are.
#pragma once

#include <cstddef>
#include <cstdint>

#include "hostcom/hostcom.h"
#include "platform/variant.h"

// The type library: "KelvoExport 1.0 Type Library", version 1.0, locale
// 1033. It is never registered.
inline constexpr GUID LIBID_KelvoExportLib = platform::com::Guid("{CE645270-C97F-4675-9D92-D1D31EC3E34B}");
inline constexpr WORD kKelvoExportLibMajor = 1;
inline constexpr WORD kKelvoExportLibMinor = 0;
inline constexpr LONG kKelvoExportLibLocale = 1033;

// coclass KelvoExport_Component.
inline constexpr CLSID CLSID_KelvoExport_Component = platform::com::Guid("{86DD7E3C-82DD-44CE-B467-DC360C066FFC}");
inline constexpr char kKelvoExportComponentProgId[] = "Vantrel.QarnHHSA.KelvoExport_Component.1";
inline constexpr char kKelvoExportComponentIndependentProgId[] = "Vantrel.QarnHHSA.KelvoExport_Component";
// coclass KelvoExport_Control.
inline constexpr CLSID CLSID_KelvoExport_Control = platform::com::Guid("{22446758-3F0C-4589-A4F0-0D6F080EFD8D}");
inline constexpr char kKelvoExportControlProgId[] = "Vantrel.QarnHHSA.KelvoExport_Control.1";
inline constexpr char kKelvoExportControlIndependentProgId[] = "Vantrel.QarnHHSA.KelvoExport_Control";

// The control's state, moved whole between the component, the control and
// the export pages. 32-bit fields are signed; the texts are 8-bit and end
// with a zero. (The type library itself declares the two texts as 256
// 16-bit elements; every user of the record takes the 8-bit form below,
// and StructureSize is checked by nobody.)
struct ControlState {
  std::int32_t StructureSize;            // 560
  std::int32_t SelectedSubtab;           // the selected page; 201 is the export page
  char component_registry_path[256];     // the component's registry key, from the host
  std::int32_t export_map_check;         // map export box checked
  std::int32_t export_map_curmapid;      // item data of the chosen file, -1 for none
  std::int32_t export_directions_check;  // directions export box checked
  std::int32_t export_select_check;      // select tool on
  std::int32_t export_palmuser_check;    // automatic HotSync queueing box checked
  std::int32_t export_palmuser_cursel;   // chosen Palm user (list position)
  std::int32_t pro_status;               // copied as a flag into the receiver's settings
  std::int32_t unit_system;              // the host's unit system
  std::int32_t export_createmode_state;  // create-new or view-saved mode
  char export_viewmode_selection[256];   // the name in the page's file box
  std::int32_t export_zoom_level;        // the alternate page's zoom choice
};
static_assert(sizeof(ControlState) == 560);
static_assert(offsetof(ControlState, component_registry_path) == 8);
static_assert(offsetof(ControlState, export_map_check) == 264);
static_assert(offsetof(ControlState, export_createmode_state) == 296);
static_assert(offsetof(ControlState, export_viewmode_selection) == 300);
static_assert(offsetof(ControlState, export_zoom_level) == 556);
inline constexpr std::int32_t kControlStateSize = sizeof(ControlState);

// The export zoom areas (declared by the type library; no method takes
// them).
enum ExportZoomArea : std::int32_t {
  MAG4_AREA = 0,
  MAG6_AREA = 1,
  MAG8_AREA = 2,
  MAG10_AREA = 3,
  MAG12_AREA = 4,
};

// The control's side. Every method returns an HRESULT; both parameters
// of a message travel by value, and the receiver clears the result first.
inline constexpr IID IID_IVantrel_KelvoExport_Control = platform::com::Guid("{8BA2F9CE-B51F-4BF6-B041-E3278F43A0CF}");

struct IVantrel_KelvoExport_Control : IUnknown {
  // 1: a numbered command of the component.
  virtual HRESULT KelvoExport_Control_Message(LONG message, VARIANT param1, VARIANT param2, VARIANT* result) = 0;
  // 2: the component (its IUnknown), the host framework and both cookies.
  virtual HRESULT KelvoExport_Control_Connect(IUnknown* component, IUnknown* framework, SHORT componentCookie,
                                              SHORT windowCookie) = 0;
  // 3 and 4: the whole state into and out of the control.
  virtual HRESULT KelvoExport_Control_SetState(ControlState* state) = 0;
  virtual HRESULT KelvoExport_Control_GetState(ControlState* state) = 0;
  // 5: lets go of the component and the framework.
  virtual HRESULT KelvoExport_Control_Disconnect() = 0;

 protected:
  ~IVantrel_KelvoExport_Control() = default;
};

// The component's side: one message method for the control's requests.
inline constexpr IID IID_IVantrel_KelvoExport_Component = platform::com::Guid("{5EFC56E4-9703-440C-ADC3-72404485E1F9}");

struct IVantrel_KelvoExport_Component : IUnknown {
  virtual HRESULT KelvoExport_Component_Message(LONG message, VARIANT param1, VARIANT param2, VARIANT* result) = 0;

 protected:
  ~IVantrel_KelvoExport_Component() = default;
};
