// The constant texts of the base library. The initialisation priority puts them before every
// other start-up object of the library (which may already compare against them), in the order
// written here; they are destroyed in the reverse order when the library unloads.
#include "QKTBaseConstants.h"

#define QKT_EARLY __attribute__((init_priority(101)))

const CATUnicodeString usLEFT_TO_RIGHT QKT_EARLY("LEFT_TO_RIGHT");
const CATUnicodeString usRIGHT_TO_LEFT QKT_EARLY("RIGHT_TO_LEFT");
const CATUnicodeString usMAIN QKT_EARLY("Main");
const CATUnicodeString usAUXILIARY QKT_EARLY("Auxiliary");
const CATUnicodeString usCATPART QKT_EARLY("CATPart");
const CATUnicodeString usCATPRODUCT QKT_EARLY("CATProduct");
const CATUnicodeString usCATDRAWING QKT_EARLY("CATDrawing");
const CATUnicodeString usV4MODEL QKT_EARLY("model");
const CATUnicodeString usCGR QKT_EARLY("cgr");
const CATUnicodeString usDESIGNTABLE QKT_EARLY("DesignTable");
const CATUnicodeString usEMBCOMP QKT_EARLY("EmbeddedComponent");
const CATUnicodeString usDVZARCHIVE QKT_EARLY("DVZArchive");
const CATUnicodeString usBROKENLINK QKT_EARLY("BrokenLink");
const CATUnicodeString usIGNORE_NODE QKT_EARLY("IgnoreNode");
const CATUnicodeString usSKIP_NODE QKT_EARLY("SkipNode");
const CATUnicodeString usQKT_WINDOW QKT_EARLY("qktWindow");
const CATUnicodeString usLIST_VIEW_WINDOW QKT_EARLY("listViewWindow");
const CATUnicodeString usRELATIONS_DISPLAY QKT_EARLY("relDisplay");
const CATUnicodeString usNO_RELATIONS_DISPLAY QKT_EARLY("noRelDisplay");
const CATUnicodeChar ucBLANK_CHAR QKT_EARLY(' ');
const CATUnicodeChar ucOR_CHAR QKT_EARLY('|');
const CATUnicodeString usSEPARATOR QKT_EARLY("/");
const CATUnicodeString usOPEN_SELECTED_BNDBOX QKT_EARLY("openSelectedBndBox");
const CATUnicodeString usLOAD_STRUCTURE QKT_EARLY("loadStructure");
const CATUnicodeString usCREATE_RELATION QKT_EARLY("createRelation");
const CATUnicodeString usPASTE_CALLBACK QKT_EARLY("pasteCallback");
const CATUnicodeString usNEW_QKT_NODE QKT_EARLY("newQktNode");
const CATUnicodeString usNO_CONTEXT QKT_EARLY("noContext");
