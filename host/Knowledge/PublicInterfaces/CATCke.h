// Values of the knowledge interfaces.
#ifndef CATCke_h
#define CATCke_h

namespace CATCke {
typedef int Boolean;
const Boolean True = 1;
const Boolean False = 0;
}  // namespace CATCke

#endif
