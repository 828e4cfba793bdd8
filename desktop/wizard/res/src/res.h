// What the resource files add to the module.
#pragma once

#include "platform/resources.h"

namespace wizard {

void AddStrings(platform::ui::ResourceModule& m);
void AddFrameTemplate(platform::ui::ResourceModule& m);
void AddPageTemplates(platform::ui::ResourceModule& m);
void AddReceiveGpsLogResources(platform::ui::ResourceModule& m);
void AddHandheldStrings(platform::ui::ResourceModule& m);

}  // namespace wizard
