// The result codes the Outlook server raises (as EOleSysError, or EOleException on the client
// side of a late-bound call, with ErrorCode() giving the code) and how often it looks for
// changes that another program made to the store files.
#pragma once

#include <tembrel/platform/com/ComObj.h>

namespace gvoutlook {
// The item, folder or store asked for does not exist (also: deleting an item already gone).
constexpr vcl::HRESULT OL_E_NOTFOUND = vcl::MakeHResult(0x8004010F);
// Logon refused: the profile or the password is wrong.
constexpr vcl::HRESULT OL_E_LOGONFAILED = vcl::MakeHResult(0x80040111);
// A store file cannot be read (a malformed .ics file or manifest); the message names the file.
constexpr vcl::HRESULT OL_E_CORRUPTDATA = vcl::MakeHResult(0x8004011B);
// The operation needs a logged-on namespace.
constexpr vcl::HRESULT OL_E_NOTLOGGEDON = vcl::MakeHResult(0x80040605);
// The operation is not offered for this object (an occurrence saved on its own, for example).
constexpr vcl::HRESULT OL_E_NOSUPPORT = vcl::MakeHResult(0x80040102);
// An index past the end of a collection.
constexpr vcl::HRESULT OL_E_BADINDEX = vcl::MakeHResult(0x8002000B);

// While a namespace is logged on, changes made to the store files by another program are
// picked up every OutlookPollInterval milliseconds of the host's clock.
constexpr unsigned OutlookPollInterval = 250;
}  // namespace gvoutlook
