/*
 * Switches Caps Lock on through the X11 connection Qt already holds, looking up XkbLockModifiers
 * and XFlush in libX11 at run time. On any other platform, without a display, or when the library
 * or either symbol is missing, it returns having done nothing.
 */
#include "CapsLock.h"

#include <QtGui/qguiapplication_platform.h>
#include <dlfcn.h>

#include <QGuiApplication>

namespace ortelan::ui {

// libX11 is loaded when needed: the program runs without it on other displays.
void switchCapsLockOn() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->display()) return;
    void* lib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
    if (!lib) return;
    using LockModifiers = int (*)(void*, unsigned, unsigned, unsigned);
    using Flush = int (*)(void*);
    auto lock = reinterpret_cast<LockModifiers>(dlsym(lib, "XkbLockModifiers"));
    auto flush = reinterpret_cast<Flush>(dlsym(lib, "XFlush"));
    constexpr unsigned kUseCoreKeyboard = 0x0100, kLockMask = 1u << 1;
    if (lock && flush) {
        // The lock mask is given both as the modifiers affected and as their new values, so Caps
        // Lock is set on rather than toggled; XFlush then sends the request at once.
        lock(static_cast<void*>(x11->display()), kUseCoreKeyboard, kLockMask, kLockMask);
        flush(static_cast<void*>(x11->display()));
    }
    dlclose(lib);
}

}  // namespace ortelan::ui
