// The web link that the plug-in's about box expects its host to provide.
#pragma once

namespace host {

// Makes the window class known to every module of the process. Calling it again does no harm.
void RegisterLinkControl();

}  // namespace host
