// The product's licence agreement as the licence dialog shows it: plain ASCII in 16 lines
// separated by CR LF, no break at the end; each paragraph one line, wrapped by the text box.
#pragma once

extern const char LicenseAgreementText[];
