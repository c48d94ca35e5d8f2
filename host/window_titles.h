// The titles the viewer sees on the production's windows, the same on every platform.
#pragma once

// The launcher form's title bar.
inline constexpr const char* kLauncherTitle = "Ombrevalisse/Quarzel";

// The presentation window's title (shown by task bars; the window itself has no frame).
inline constexpr const char* kPresentationTitle = ":: Quarzel :: GO - MAKE A DEMO ::";

// The title of the message box that explains a fatal error.
inline constexpr const char* kMessageBoxTitle = "Ombrevalisse";
