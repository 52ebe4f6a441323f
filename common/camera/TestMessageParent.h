#pragma once
#include "comm/MessageParent.h"

class ZRN_Condition;

// A message parent that lives on a developer test's stack while the test sends messages itself.
// A child that succeeds sets the test's completion condition and stays attached until the test
// has read its results (the test then calls ChildDone and releases it); a child that fails, or
// that finishes after the children were cancelled, is taken off and released at once.
class ZRN_TestMessageParent : public ZRN_MessageParent {
public:
    explicit ZRN_TestMessageParent(ZRN_Condition* completion) : m_completion(completion) {}

    ZRN_Status OnChildDone(ZRN_Message* child) override;

private:
    ZRN_Condition* m_completion;
};
