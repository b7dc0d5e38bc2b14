// The product structure below a root product as text, one product per line, two blanks of
// indent per level (the host shell's `--tree` printout, and what tests compare):
//   ASM (Asm.CATProduct)
//     Bolt.1 [BOLT] (Bolt.CATPart)
//     Comp.1 [COMP] embedded
//     Gone.1 [GONE] not loaded
// The first line is the root's part number and its document; an instance shows its name, its
// part number, the document of its reference and its state ("hidden", "embedded", "not
// loaded", "(cycle)" for a reference met again on the way down, which is not entered), then
// the work mode applied to it, if any ("design", "visualization"; the root's too). Every
// line ends with a line end. A null root gives the empty text.
//
// With iDetails, what a user's edit changes shows too: a document named on a line is followed
// by " dirty" when it has unsaved changes;
// below a product's line, indented one level further, come its set standard properties
// (`nomenclature "..."`, `definition`, `revision`, `descriptionRef`, and of an instance
// `descriptionInst`), its user-defined properties (`property "NAME" "VALUE"`) and, of an
// instance, its placement (`position` and the twelve numbers).
#ifndef CATPrdStructureText_h
#define CATPrdStructureText_h

#include <string>

#include "CATIProduct.h"

std::string CATPrdStructureText(const CATIProduct_var& iRoot, bool iDetails = false);

#endif
