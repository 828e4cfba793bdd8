// The export page's texts from arbitrary input: a DatabasePath and a
// LastName written to the registry and read back through the settings, a
// saved map file's name, the name field's text and the component's
// figures. Nothing may crash, no text may hold more than its field
// allows, and the user's texts must come out as they went in (a '%' in a
// name stays a '%').
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "export/pages/export_page_texts.h"
#include "export/res/export_page.h"
#include "handheld/handheldsettings.h"
#include "platform/registry.h"
#include "platform/resources.h"
#include "platform/ui.h"
#include "testing/tempdir.h"

namespace {

struct Texts {
  std::string folderLine, mapWritten, routeWritten, areaCaption;
};

const Texts& PageTexts() {
  // The desktop root: removed with everything in it at exit, so neither fuzz
  // runs nor the suite's replays leave one behind.
  static const testing_support::TempDir root;
  static const Texts texts = [] {
    setenv("QARN_DESKTOP_ROOT", root.str().c_str(), 1);
    platform::SetRegistryMachine(platform::RegistryMachine::Desktop);
    // The settings write DatabasePath and LastName only where all three
    // machine keys stand.
    for (const char* key : {"Software\\Vantrel\\QarnHH", "Software\\Vantrel\\QarnHH\\PalmOS",
                            "Software\\Vantrel\\QarnHH\\WinCE"}) {
      HKEY k = nullptr;
      RegCreateKeyExA(HKEY_LOCAL_MACHINE, key, 0, nullptr, 0, KEY_WRITE, nullptr, &k, nullptr);
      if (k) RegCloseKey(k);
    }
    auto* module = new platform::ui::ResourceModule("fuzz export page texts");
    AddExportPageResources(*module);
    platform::ui::RegisterModule(module);
    auto load = [&](int id) {
      char text[1024] = {};
      LoadStringA(module->instance(), static_cast<UINT>(id), text, sizeof text);
      return std::string(text);
    };
    return Texts{load(IDS_SAVED_FILE_LOCATION), load(IDS_MAP_WRITTEN), load(IDS_DIRECTIONS_WRITTEN),
                 load(IDS_EXPORT_AREA)};
  }();
  return texts;
}

void Check(bool ok) {
  if (!ok) std::abort();
}

// The next field of the input: up to a zero byte or the end.
std::string Field(const std::uint8_t*& data, std::size_t& size) {
  std::size_t n = 0;
  while (n < size && data[n] != 0) ++n;
  std::string out(reinterpret_cast<const char*>(data), n);
  const std::size_t used = n < size ? n + 1 : n;
  data += used;
  size -= used;
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Texts& texts = PageTexts();
  if (size < 1 + 2 * sizeof(double) + sizeof(std::int32_t)) return 0;
  const std::uint8_t flags = data[0];
  double width = 0, height = 0;
  std::int32_t fileSize = 0;
  std::memcpy(&width, data + 1, sizeof width);
  std::memcpy(&height, data + 1 + sizeof width, sizeof height);
  std::memcpy(&fileSize, data + 1 + 2 * sizeof width, sizeof fileSize);
  const std::size_t head = 1 + 2 * sizeof(double) + sizeof(std::int32_t);
  data += head;
  size -= head;
  const std::string folderIn = Field(data, size);
  const std::string lastIn = Field(data, size);
  const std::string area = Field(data, size);
  const std::string field = Field(data, size);

  // Through the registry: the settings hand back at most their buffers.
  HandheldSettings settings;
  settings.SetDatabasePath(folderIn.c_str(), kSettingsPalmOS);
  settings.SetLastName(lastIn.c_str(), kSettingsPalmOS);
  char folderBuffer[kSettingsPathBytes + 8];
  std::memset(folderBuffer, 0x7F, sizeof folderBuffer);
  settings.GetDatabasePath(folderBuffer, kSettingsPalmOS);
  for (std::size_t i = kSettingsPathBytes; i < sizeof folderBuffer; ++i) Check(folderBuffer[i] == 0x7F);
  const std::string folder(folderBuffer, strnlen(folderBuffer, kSettingsPathBytes));
  // What was written comes back, cut to the buffer.
  Check(folderIn.compare(0, folder.size(), folder) == 0);
  if (folderIn.size() < kSettingsPathBytes) Check(folder == folderIn);
  char lastBuffer[kSettingsLastNameBytes + 8];
  std::memset(lastBuffer, 0x7F, sizeof lastBuffer);
  settings.GetLastName(lastBuffer, kSettingsPalmOS);
  for (std::size_t i = kSettingsLastNameBytes; i < sizeof lastBuffer; ++i) Check(lastBuffer[i] == 0x7F);

  // The name the run takes, from the field or from LastName.
  const bool map = (flags & 1) != 0;
  for (const std::string& source : {field, std::string(lastBuffer, strnlen(lastBuffer, kSettingsLastNameBytes))}) {
    const std::string name = RunName(source, map);
    Check(name.size() <= (map ? kMapNameCut : kNameFieldLimit));
    Check(source.compare(0, name.size(), name) == 0);
    Check(NameAccepted(name) == (!name.empty() && name.size() < kNameRefusedLength));

    const std::string mapName = name + "-Map";
    const std::string written = WrittenText(texts.mapWritten, mapName, folder, fileSize);
    Check(written.find("'" + mapName + "'") != std::string::npos);
    Check(written.find(folder) != std::string::npos);
    const unsigned long kb = static_cast<unsigned long>(static_cast<std::uint32_t>(fileSize)) / 1000 + 1;
    Check(written.find(" " + std::to_string(kb) + " KB.") != std::string::npos);
    Check(written.size() == texts.mapWritten.size() - 6 + mapName.size() + folder.size() + std::to_string(kb).size());
    const std::string route = WrittenText(texts.routeWritten, name, folder, fileSize);
    Check(route.find("'" + name + "'") != std::string::npos);
  }

  // The information box's folder line.
  const std::string info = InformationText(texts.folderLine, folder, area);
  Check(info.size() >= area.size() && info.compare(info.size() - area.size(), area.size(), area) == 0);
  Check(folder.empty() ? info == area : info.find(folder) != std::string::npos);

  // The saved-file list's names.
  const std::string listed = ListedName(area);
  Check(listed.size() == area.size() || listed.size() + 4 == area.size());
  Check(area.compare(0, listed.size(), listed) == 0);
  Check(SameNameIgnoringCase(listed, listed));

  // The area size from any two numbers.
  const std::string sizeText = AreaSizeText(texts.areaCaption, width, height, flags >> 1);
  Check(sizeText.compare(0, texts.areaCaption.size(), texts.areaCaption) == 0);
  Check(sizeText.size() < 2048);
  return 0;
}
