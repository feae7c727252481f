/*
 * Converts addresses between text, socket structures and a binary IpAddress, and picks the client
 * a request is counted as. IPv6 bytes from both parse_ip and ip_from_sockaddr go through
 * from_v6_bytes, so an IPv4 client has one form whether it arrived over IPv4 or as an IPv4-mapped
 * IPv6 address. parse_address_list builds the proxy list that client_of searches with operator==,
 * and limit_key gives the string the limits group clients by.
 */
#include "client_address.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace fortaklya::records {

namespace {

// The IPv4-mapped prefix ::ffff:0:0/96: ten zero bytes, then two 0xFF bytes, then the IPv4
// address.
constexpr unsigned char kMappedPrefix[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};

IpAddress from_v6_bytes(const unsigned char* bytes)
{
    IpAddress ip;
    if (std::memcmp(bytes, kMappedPrefix, sizeof kMappedPrefix) == 0) {
        // The IPv4 address is the last four bytes; v6 stays false and bytes 4 to 15 stay zero.
        std::memcpy(ip.bytes, bytes + 12, 4);
    } else {
        ip.v6 = true;
        std::memcpy(ip.bytes, bytes, 16);
    }
    return ip;
}

} // namespace

bool IpAddress::operator==(const IpAddress& other) const
{
    // Only the first four bytes count for IPv4, and the family is compared first, so an IPv4
    // address never equals an IPv6 one.
    return v6 == other.v6 && std::memcmp(bytes, other.bytes, v6 ? 16 : 4) == 0;
}

std::string IpAddress::text() const
{
    char out[INET6_ADDRSTRLEN] = {};
    // The buffer fits either family, and it is zeroed, so a failing inet_ntop leaves an empty
    // string.
    inet_ntop(v6 ? AF_INET6 : AF_INET, bytes, out, sizeof out);
    return out;
}

std::string IpAddress::limit_key() const
{
    if (!v6)
        return text();
    IpAddress prefix = *this;
    // Zeroing the interface half keeps the first 64 bits, so 2001:db8:1:2:aaaa::1 becomes
    // "2001:db8:1:2::/64".
    std::fill(prefix.bytes + 8, prefix.bytes + 16, 0);
    return prefix.text() + "/64";
}

std::optional<IpAddress> parse_ip(std::string_view text)
{
    // inet_pton needs a terminated string, so the view is copied into a zeroed buffer; the size
    // check keeps room for the terminator.
    if (text.empty() || text.size() >= INET6_ADDRSTRLEN)
        return std::nullopt;
    char buffer[INET6_ADDRSTRLEN] = {};
    std::memcpy(buffer, text.data(), text.size());
    unsigned char bytes[16];
    if (inet_pton(AF_INET, buffer, bytes) == 1) {
        IpAddress ip;
        std::memcpy(ip.bytes, bytes, 4);
        return ip;
    }
    if (inet_pton(AF_INET6, buffer, bytes) == 1)
        return from_v6_bytes(bytes);
    return std::nullopt;
}

std::optional<IpAddress> ip_from_sockaddr(const sockaddr* address)
{
    if (!address)
        return std::nullopt;
    if (address->sa_family == AF_INET) {
        IpAddress ip;
        std::memcpy(ip.bytes, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, 4);
        return ip;
    }
    if (address->sa_family == AF_INET6)
        return from_v6_bytes(
            reinterpret_cast<const unsigned char*>(&reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr));
    return std::nullopt;
}

std::optional<std::vector<IpAddress>> parse_address_list(std::string_view text)
{
    std::vector<IpAddress> out;
    std::size_t at = 0;
    while (at <= text.size()) {
        std::size_t end = std::min(text.find(',', at), text.size());
        auto ip = parse_ip(text.substr(at, end - at));
        if (!ip)
            return std::nullopt;
        out.push_back(*ip);
        at = end + 1;
    }
    return out;
}

IpAddress client_of(const IpAddress& peer, const std::vector<IpAddress>& trusted_proxies, const char* real_ip_header)
{
    // The header counts only when the peer is in trusted_proxies; a header that does not parse
    // falls back to the peer.
    if (!real_ip_header || std::find(trusted_proxies.begin(), trusted_proxies.end(), peer) == trusted_proxies.end())
        return peer;
    return parse_ip(real_ip_header).value_or(peer);
}

} // namespace fortaklya::records
