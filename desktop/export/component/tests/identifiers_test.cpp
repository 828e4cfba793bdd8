// The export component's identifiers (its classes, its type library, its own
// interfaces and every host interface it reaches) read the same when the
// compiler parses them and when they are parsed at run time, and print back
// as they were written.
#include <gtest/gtest.h>

#include <string>

#include "hostcom/hostcom.h"
#include "platform/wtext.h"

namespace {

// Builds a table of identifiers and holds two other sources against it. ID makes a row out of one
// literal, so its text and its compiled value cannot drift apart. The first test parses the text
// again at run time, compares the result with the compiled value and prints that value back. The
// second takes the same rows as the reference for the header's IID constants, which pass by being
// equal to some row.
struct Id {
  const char16_t* text;
  GUID parsed;  // by the compiler
};

// Joining the empty u"" literal to the narrow one makes the whole a char16_t literal, so the
// argument has to be a string literal and not a variable. Guid is given the narrow form of the
// same characters.
#define ID(text) \
  Id { u"" text, platform::com::Guid(text) }

// Being constexpr forces each Guid call to be worked out while compiling; a text it could not
// parse there would stop the build. Write new rows with braces and capital hex digits:
// StringFromGUID2 prints that form, and the first test compares the printed text character by
// character.
constexpr Id kIds[] = {
    ID("{00533861-6D0E-11D3-8736-00E0293397F1}"),
    ID("{10FED701-CB29-11D2-A580-00105A21C7E5}"),
    ID("{10FED704-CB29-11D2-A580-00105A21C7E5}"),
    ID("{10FED705-CB29-11D2-A580-00105A21C7E5}"),
    ID("{10FED707-CB29-11D2-A580-00105A21C7E5}"),
    ID("{15940621-9214-11D3-A581-00105A21C7E5}"),
    ID("{200D67E2-AA2F-11D2-A577-00105A21C7E5}"),
    ID("{200D67E3-AA2F-11D2-A577-00105A21C7E5}"),
    ID("{2198F742-A349-11D4-A581-00105A21C7E5}"),
    ID("{22446758-3F0C-4589-A4F0-0D6F080EFD8D}"),
    ID("{26DB1FE3-B051-11D2-A579-00105A21C7E5}"),
    ID("{28114D8D-96A1-11D3-A581-00105A21C7E5}"),
    ID("{29B7DE41-C57F-11D2-A580-00105A21C7E5}"),
    ID("{36AF5C81-54DF-11D5-8735-0080C88DF22B}"),
    ID("{39D7B682-CDA2-11D2-A3F6-0000C0506658}"),
    ID("{3B42B521-C2AB-11D3-A581-00105A21C7E5}"),
    ID("{3C4C4883-CAFB-11D2-A581-00105A21C7E5}"),
    ID("{419BBF69-32A5-4ECF-B41E-F3FEB61D8A4B}"),
    ID("{495D6E8D-142D-4FCF-9CD5-F5BEE3E65D18}"),
    ID("{564CE32D-3913-4591-BC39-2A8EC6BB1084}"),
    ID("{5BCC01E2-8A62-4E61-90C1-CDA2D55A0099}"),
    ID("{5EFC56E4-9703-440C-ADC3-72404485E1F9}"),
    ID("{602FDBD1-E08B-11D2-A27E-0060089A9825}"),
    ID("{624CF094-61B5-4553-B085-3954214D3B2E}"),
    ID("{64A315A3-D228-11D2-A581-00105A21C7E5}"),
    ID("{67610805-D5A8-11D2-A581-00105A21C7E5}"),
    ID("{70BC9841-9E3C-11D2-A572-00105A21C7E5}"),
    ID("{70BC9842-9E3C-11D2-A572-00105A21C7E5}"),
    ID("{70BC9848-9E3C-11D2-A572-00105A21C7E5}"),
    ID("{72CAC8E1-3621-11D4-A581-00105A21C7E5}"),
    ID("{7602F0E1-6D28-11D3-8736-00E0293397F1}"),
    ID("{7BEFBC21-4CFE-11D4-A581-00105A21C7E5}"),
    ID("{7EE9EA88-7D3A-11D2-A56A-00105A21C7E5}"),
    ID("{7EE9EA8B-7D3A-11D2-A56A-00105A21C7E5}"),
    ID("{856DD861-FE59-11D4-8735-0080C88DF22B}"),
    ID("{857C8FA1-56FB-11D4-A581-00105A21C7E5}"),
    ID("{86DD7E3C-82DD-44CE-B467-DC360C066FFC}"),
    ID("{8BA2F9CE-B51F-4BF6-B041-E3278F43A0CF}"),
    ID("{8D70AD41-45C6-11D4-803E-00105A087C88}"),
    ID("{8DB69C01-19E0-11D3-A581-00105A21C7E5}"),
    ID("{8DB69C02-19E0-11D3-A581-00105A21C7E5}"),
    ID("{A5B17EE1-83D6-11D4-A581-00105A21C7E5}"),
    ID("{A810C3E1-DFA3-11D2-A581-00105A21C7E5}"),
    ID("{BBEF898D-25DA-432D-8CE9-E812CF1FC698}"),
    ID("{BC145462-2FA3-11D3-A581-00105A21C7E5}"),
    ID("{BE065E01-D0EA-11D4-8736-00E0293397F1}"),
    ID("{BED69F81-833C-11D4-A581-00105A21C7E5}"),
    ID("{C56864C1-1379-11D3-A581-00105A21C7E5}"),
    ID("{C5809701-DB03-11D3-A581-00105A21C7E5}"),
    ID("{C7C90001-BD14-11D2-A381-00609778AE54}"),
    ID("{CDBF7202-AB56-11D4-A581-00105A21C7E5}"),
    ID("{CE645270-C97F-4675-9D92-D1D31EC3E34B}"),
    ID("{CF634401-8564-11D4-A581-00105A21C7E5}"),
    ID("{D0E74421-D0DE-11D2-A581-00105A21C7E5}"),
    ID("{D2D9A3E5-9F90-43C7-9593-0D583A8E8E5D}"),
    ID("{D3FB826C-8F8A-11D2-A56E-00105A21C7E5}"),
    ID("{D574DD07-BF8F-11D2-A57F-00105A21C7E5}"),
    ID("{D95949EF-53A1-45C3-BDFF-87A6FDA7A854}"),
    ID("{DAF35264-888E-11D4-A581-00105A21C7E5}"),
    ID("{E6EC4282-DAD8-11D2-A581-00105A21C7E5}"),
    ID("{F04359A1-6DDE-11D4-A581-00105A21C7E5}"),
    ID("{FDB8AE41-F275-11D2-A581-00105A21C7E5}"),
};

#undef ID

TEST(Identifiers, ParseAlikeWhileCompilingAndRunning) {
  for (const Id& id : kIds) {
    CLSID atRunTime{};
    // A text that does not parse ends the test here, since the value behind it would mean nothing.
    // The message shows the text's length, which is 38 for a complete identifier.
    ASSERT_EQ(CLSIDFromString(id.text, &atRunTime), S_OK) << std::u16string(id.text).size();
    EXPECT_EQ(atRunTime, id.parsed);
    char16_t printed[39];
    // The 39 is 32 hex digits, 4 hyphens, 2 braces and the closing zero. StringFromGUID2 counts
    // that zero in its result and returns 0 when the buffer is too small.
    ASSERT_EQ(StringFromGUID2(id.parsed, printed, 39), 39);
    EXPECT_EQ(std::u16string(printed), std::u16string(id.text));
  }
}

TEST(Identifiers, TheInterfaceHeaderCopiedThemRight) {
  // This list is kept by hand: an interface constant is checked after it has been added here, and
  // its text needs a row in kIds too.
  const IID header[] = {
      IID_IVantrel_ComponentList,
      IID_IVantrel_Component,
      IID_IVantrel_Component2,
      IID_IVantrel_Component3,
      IID_IVantrel_FixedFrameworkWindowEx,
      IID_IVantrel_ComponentApplication,
      IID_IVantrel_ComponentApplication2,
      IID_IVantrel_FixedFrameworkWindow_Focus,
      IID_IVantrel_Persist,
      IID_IVantrel_DataServerEvents,
      IID_IVantrel_Map2D_Event,
      IID_IVantrel_Preferences1,
      IID_IVantrel_Preferences3,
      IID_IVantrel_RouteLine_Events,
      IID_IVantrel_Captured_Map2DView_Event_Sink,
      IID_IVantrel_Map2D_Set,
      IID_IVantrel_Map2D_Get,
      IID_IVantrel_ViewSetting,
      IID_IVantrel_Map2DView_Window,
      IID_IVantrel_Map2DView_Capture,
      IID_IVantrel_FrameworkService,
      IID_IVantrel_DocumentFolders,
      IID_IVantrel_Views,
      IID_IVantrel_KeyboardFocus,
      IID_IVantrel_MessageBox,
      IID_IVantrel_ProgressDialog,
  };
  for (const IID& iid : header) {
    bool known = false;
    // Any equal row will do, so the order of the two lists does not matter.
    for (const Id& id : kIds) known |= id.parsed == iid;
    char16_t text[39];
    StringFromGUID2(iid, text, 39);
    // EXPECT lets the loop go on, so one run names all the constants that have no row.
    EXPECT_TRUE(known) << platform::Narrow(text);
  }
}

}  // namespace
