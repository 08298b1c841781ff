/*
 * Installs an Xlib error handler that ignores every X error.
 */
#include "support/XErrors.h"

#include <X11/Xlib.h>

namespace bopwell::test
{

void letXErrorsPass()
{
    XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
}

} // namespace bopwell::test
