// Ids of QarnHH's resources and of the controls in its dialogs.
#pragma once

// Message panel.
constexpr int IDD_MSGPANEL = 152;
constexpr int IDC_MSGPANEL_TOGGLE = 1016;
