// Makes the reward widgets and the small UI components known to content by name.
#pragma once

namespace helpers {
void RegisterWidgetTypes();
}
