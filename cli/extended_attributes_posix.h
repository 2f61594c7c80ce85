#pragma once

#include <string>
#include <vector>

namespace cli {

// Puts on the open file `to` every extended attribute of the file `from`
// (links followed) that it lacks or holds otherwise: the access ACL
// (system.posix_acl_access), user.* and the rest. One that this user may not
// read or set (security.* and trusted.* for anyone but root) is named in
// `notKept` and skipped; one this user cannot even list (trusted.*) is not
// seen. False with errno set when the system fails otherwise.
bool CopyExtendedAttributes(const std::string& from, int to, std::vector<std::string>& notKept);

}  // namespace cli
