#include "pendrel10/apidecl/frmapi.h"

namespace pendrel {

void installApiWizard() {}

} // namespace pendrel
