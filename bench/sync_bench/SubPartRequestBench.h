// The sub-part request of a flat product: N children removed and N added since the children
// were recorded, N = 10^2, 10^3 and 10^4; the time per child, and the target line
// "target subpart_request_flat" (the time per child at 10^4 over that at 10^2, the median of
// alternating rounds of the sizes).
//
// The caller has created the application frame (CATApplicationFrame::CreateFrame) and links the
// frame's services of the test support (TSTGlobalOnFrame); the run sets the schema, the exchange
// map, the PDM graph and the session for itself and hands the frame's graph back afterwards.
// Returns false when the run could not be set up (the reason is printed).
#ifndef SubPartRequestBench_h
#define SubPartRequestBench_h

bool RunSubPartRequestBench();

#endif
