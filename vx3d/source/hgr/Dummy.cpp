/*
 * Constructs Dummy markers and their copies, each tagged with the NODE_DUMMY class id.
 */
#include "hgr/Dummy.h"

namespace hgr {

Dummy::Dummy() : m_boxMin(0.f, 0.f, 0.f), m_boxMax(0.f, 0.f, 0.f) {
  setClassId(NODE_DUMMY);
}

// Copies the box as well as the node state.
Dummy::Dummy(const Dummy& other) : Node(other), m_boxMin(other.m_boxMin), m_boxMax(other.m_boxMax) {
  setClassId(NODE_DUMMY);
}

Node* Dummy::clone() const {
  return new Dummy(*this);
}

}  // namespace hgr
