// Least forms of calls the view and the catalogues make into Parts not
// built yet, where the least form needs the view itself; each goes when
// its Part lands.
#include "mapview/pending_view.h"

#include "internal.h"
#include "platform/sound.h"
#include "qarnhh/pending2.h"
#include "qarnhh/services.h"

void DataGoToSelectedRoute(HWND) { qarnhh::pending::TestDoubles().calls.push_back(u"DataGoToSelectedRoute()"); }
