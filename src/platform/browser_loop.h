#pragma once

namespace platform {

class TApplication;

// In the browser the program must hand control back to the page: this runs the application's
// turns from the page's own event loop, sleeping until the next timer is due or an event
// arrives, and never returns.
[[noreturn]] void RunInBrowser(TApplication& application);

}  // namespace platform
