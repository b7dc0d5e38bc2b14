// The fixed vocabulary of the add-in: constant texts and characters that every library
// compares against exactly (document types, relation directions, file kinds, node behaviours,
// window kinds, synchronize contexts) and the path separator of the platform.
//
// They are constructed when the base library loads, before any other start-up object of the
// library, and never change afterwards.
#ifndef QKTBaseConstants_h
#define QKTBaseConstants_h

#include "CATUnicodeChar.h"
#include "CATUnicodeString.h"

// Directions of a relation or of an expand.
extern const CATUnicodeString usLEFT_TO_RIGHT;   // "LEFT_TO_RIGHT"
extern const CATUnicodeString usRIGHT_TO_LEFT;   // "RIGHT_TO_LEFT"
// File types of the CATIA files of a part in a PDM tree.
extern const CATUnicodeString usMAIN;            // "Main"
extern const CATUnicodeString usAUXILIARY;       // "Auxiliary"
// Document types (and file extensions).
extern const CATUnicodeString usCATPART;         // "CATPart"
extern const CATUnicodeString usCATPRODUCT;      // "CATProduct"
extern const CATUnicodeString usCATDRAWING;      // "CATDrawing"
extern const CATUnicodeString usV4MODEL;         // "model"
extern const CATUnicodeString usCGR;             // "cgr"
extern const CATUnicodeString usDESIGNTABLE;     // "DesignTable"
extern const CATUnicodeString usEMBCOMP;         // "EmbeddedComponent": a component without a document
extern const CATUnicodeString usDVZARCHIVE;      // "DVZArchive"
extern const CATUnicodeString usBROKENLINK;      // "BrokenLink": a product whose document link is broken
// Behaviours of CATIA nodes.
extern const CATUnicodeString usIGNORE_NODE;     // "IgnoreNode"
extern const CATUnicodeString usSKIP_NODE;       // "SkipNode"
// Window kinds and display modes.
extern const CATUnicodeString usQKT_WINDOW;            // "qktWindow"
extern const CATUnicodeString usLIST_VIEW_WINDOW;      // "listViewWindow"
extern const CATUnicodeString usRELATIONS_DISPLAY;     // "relDisplay"
extern const CATUnicodeString usNO_RELATIONS_DISPLAY;  // "noRelDisplay"
// Separators.
extern const CATUnicodeChar ucBLANK_CHAR;        // the blank
extern const CATUnicodeChar ucOR_CHAR;           // the vertical bar
extern const CATUnicodeString usSEPARATOR;       // path separator of the platform: "/" here
// Synchronize contexts (the names kept on the synchronize-context stack).
extern const CATUnicodeString usOPEN_SELECTED_BNDBOX;  // "openSelectedBndBox"
extern const CATUnicodeString usLOAD_STRUCTURE;        // "loadStructure"
extern const CATUnicodeString usCREATE_RELATION;       // "createRelation"
extern const CATUnicodeString usPASTE_CALLBACK;        // "pasteCallback"
extern const CATUnicodeString usNEW_QKT_NODE;          // "newQktNode"
extern const CATUnicodeString usNO_CONTEXT;            // "noContext"

#endif
