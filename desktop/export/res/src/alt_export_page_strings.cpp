// The strings of the alternate export page and the device options page.
#include "export/res/alt_export_page.h"

// Registers the texts of the alternate export page, together with the tips for the device page's
// check boxes and edit boxes. A local table pairs each id with its text, and one loop hands the
// pairs to the module in table order, so a new string needs only a new row. The function keeps no
// state of its own: what it leaves behind is what AddString put into the module.
void AddAltExportPageStrings(platform::ui::ResourceModule& module) {
  const struct {
    int id;
    // These point at string literals, which live as long as the code that holds them, not just as
    // long as the table.
    const char16_t* text;
  } strings[] = {
      {IDS_TIP_GRID_SELECT_TOOL, u"Select rectangles on the map to export to your handheld device."},
      {IDS_TIP_CLEAR_ALL, u"Clear all selected rectangles."},
      {IDS_TIP_MAP_FILE, u"Select a previously cut file, or type in the name to use the next time you Save."},
      {IDS_TIP_NEW, u"Create a new file."},
      {IDS_ERR_SELECTION_GRID, u"Failed to access selection grid information."},
      {IDS_GRID_PAGE_HELP,
       u"In order to create a route on an exported map, the map must be exported at zoom level 12-0.\r\n\r\n"
       u"To export a new file: Select the desired zoom level (10-0 or 12-0). Click the select tool and then click "
       u"the area on the map you want to export to your handheld device. Click the Save button to save the file.  "
       u"Then, click the Exchange button to export the file to your handheld device.\r\n\r\n"
       u"To view/modify a previously exported file: Select the desired zoom level (10-0 or 12-0). Select a file "
       u"from the File drop-down list. Modify the file (if necessary) and then click Save. Click Exchange to "
       u"re-export the file to your handheld device."},
      {IDS_DELETE_NOT_FOUND, u"File delete failed. The file named \"%s\" was not found."},
      {IDS_FILE_DELETED, u"\"%s\" deleted."},
      {IDS_RECTANGLES_SELECTED, u"You have %d rectangle(s) currently selected."},
      {IDS_TIP_SYNC_MARKS, u"Syncs the Marks file from the handheld computer to the program."},
      {IDS_TIP_SYNC_GPS_LOG, u"Syncs the GPS log from the handheld computer to the program."},
      {IDS_TIP_USE_COLOR, u"Saves color output files."},
      {IDS_TIP_DEVICE_FOLDER, u"Export directory for current device."},
      {IDS_TIP_DEVICE_INFORMATION, u"Notes on the current device's export settings."},
  };
  // Placeholders go in unfilled: %s in the two delete messages, %d in the rectangle count. A
  // reworded text has to keep them.
  for (const auto& s : strings) module.AddString(s.id, s.text);
}
