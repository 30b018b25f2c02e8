#include "platform/net/BNetEndpoint.h"

BNetEndpoint::BNetEndpoint(int type) : mType(type) {}
BNetEndpoint::~BNetEndpoint() {}
status_t BNetEndpoint::Connect(const BNetAddress&) { return B_ERROR; }
status_t BNetEndpoint::Bind(int) { return B_ERROR; }
status_t BNetEndpoint::Bind(const BNetAddress&) { return B_ERROR; }
status_t BNetEndpoint::Listen(int) { return B_ERROR; }
BNetEndpoint* BNetEndpoint::Accept(bigtime_t) { return nullptr; }
int32 BNetEndpoint::Send(const void*, size_t, int) { return B_ERROR; }
int32 BNetEndpoint::Receive(void*, size_t, int) { return B_ERROR; }
void BNetEndpoint::Close() {}
