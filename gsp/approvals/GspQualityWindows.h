// The quality officer's last GSP windows, registered with the approvals: near-expiry tracking,
// the trace-code query, the drug quality file, the certificate warnings, supplier staff and
// varieties, and the document library.
#pragma once

namespace gsp {
void RegisterGspQualityWindows();
}
