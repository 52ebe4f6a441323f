#pragma once
#include <atomic>
#include <cstdint>

class UsageEnvironment;

// Address of the local interface (network byte order) that the client's datagram sockets are bound
// to; 0 is any interface. Shared by every session of the process.
extern std::atomic<uint32_t> ReceivingInterfaceAddr;

// The socket's receive buffer in bytes as the system reports it; 0 on failure (with a result message).
unsigned getReceiveBufferSize(UsageEnvironment& env, int socket);
// Asks for a receive buffer of the given size and returns the size the system then reports.
unsigned setReceiveBufferTo(UsageEnvironment& env, int socket, unsigned requestedSize);

// A non-blocking datagram socket bound to ReceivingInterfaceAddr and the port (0: any free port);
// -1 on failure, with the result message set. Port in host byte order.
int setupDatagramSocket(UsageEnvironment& env, uint16_t port);
// The local port (host byte order) of a bound socket, 0 on failure.
uint16_t getSourcePort(int socket);
// Joins a multicast group (with a source filter when source is not 0; addresses in network order).
bool socketJoinGroup(UsageEnvironment& env, int socket, uint32_t groupAddress, uint32_t sourceFilterAddr);
// True for an IPv4 multicast address in network byte order.
bool isMulticastAddress(uint32_t address);
