#pragma once
// Who a request comes from: the peer, or the address a trusted reverse proxy vouches for,
// and the key the limits count it under.
#include <netinet/in.h>
#include <sys/socket.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fortaklya::records {

// An IPv4 or IPv6 address in binary form; IPv4-mapped IPv6 addresses become IPv4.
struct IpAddress {
    bool v6 = false;
    unsigned char bytes[16] = {};

    bool operator==(const IpAddress& other) const;
    // The usual text form ("203.0.113.7", "2001:db8::1").
    std::string text() const;
    // What the limits count: the address itself for IPv4, its /64 for IPv6 (one
    // subscriber usually holds a whole /64 and can pick any address in it).
    std::string limit_key() const;
};

// Only a literal address parses: no names, no ports, no zone ids, no blanks around.
std::optional<IpAddress> parse_ip(std::string_view text);
std::optional<IpAddress> ip_from_sockaddr(const sockaddr* address);

// "ADDR[,ADDR...]" for --trust-proxy; nullopt when any part is not an address.
std::optional<std::vector<IpAddress>> parse_address_list(std::string_view text);

// The client a request stands for: the X-Real-IP of a trusted proxy when it parses as an
// address, else the peer itself.
IpAddress client_of(const IpAddress& peer, const std::vector<IpAddress>& trusted_proxies, const char* real_ip_header);

} // namespace fortaklya::records
