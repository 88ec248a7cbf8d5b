// The package version this build is made for, and what it decides.
#pragma once

#ifndef GV_PACKAGE_VERSION
#error "GV_PACKAGE_VERSION must be defined (40, 50, 60, 70, 100 or 101)"
#endif

// Themed painting of background and border.
#define GV_HAS_THEMES (GV_PACKAGE_VERSION >= 70)
// OnMouseActivate, OnMouseEnter and OnMouseLeave are published.
#define GV_HAS_MOUSE_EVENTS (GV_PACKAGE_VERSION >= 100)
// The dataset source refuses a unidirectional dataset.
#define GV_REFUSES_UNIDIRECTIONAL (GV_PACKAGE_VERSION >= 60)
// The Outlook event sink asserts its connection object and dispatch table.
#define GV_SINK_ASSERTIONS (GV_PACKAGE_VERSION != 101)
// A shared one-bit dither bitmap; builds 40 and 50 paint dithers with DitheredRect instead.
#define GV_HAS_DITHER_BITMAP (GV_PACKAGE_VERSION >= 60)

namespace gv {
constexpr int PackageVersion = GV_PACKAGE_VERSION;
// Reported by the library so that a program can tell which build it loaded.
int LoadedPackageVersion();
}  // namespace gv
