#pragma once

namespace pendrel {

// Gives menu line 1 its window.
void installApiWizard();

} // namespace pendrel
