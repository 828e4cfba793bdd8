// QarnHH: the handheld program. The presenter shows the handheld's screen in
// a window and runs WinMain on this thread.
#include "platform/present.h"
#include "qarnhh/resources.h"
#include "shell/shell.h"

int main(int argc, char** argv) { return platform::present::Main(argc, argv, &WinMain, QarnHHInstance()); }
