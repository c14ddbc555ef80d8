// SPDX-License-Identifier: Apache-2.0
// URLs of networked stores.
#include <cstdlib>
#include <gtest/gtest.h>

#include "platform/local/redis_store/redis_url.h"

namespace {

using redis_store::parse_url;
using redis_store::redis_url;

std::string error_of(const char *text) {
    redis_url url;
    return parse_url(text, &url).text();
}

TEST(RedisUrl, NamesServersDatabaseAndOptions) {
    redis_url url;
    ASSERT_FALSE(parse_url("redis://alpha:7000,[2001:db8::1]:7001,beta/3?prefix=lab.1&timeout=250&user=show", &url));
    ASSERT_EQ(url.servers.size(), 3U);
    EXPECT_EQ(url.servers[0].text(), "alpha:7000");
    EXPECT_EQ(url.servers[1].text(), "[2001:db8::1]:7001");
    EXPECT_EQ(url.servers[2].text(), "beta:6379");
    EXPECT_EQ(url.database, 3);
    EXPECT_EQ(url.prefix, "lab.1");
    EXPECT_EQ(url.timeout.count(), 250);
    EXPECT_EQ(url.user, "show");
    EXPECT_FALSE(url.tls);
}

TEST(RedisUrl, NamesASocketWhosePathMayBeEncoded) {
    redis_url url;
    ASSERT_FALSE(parse_url("redis+unix:///run/a%20b/socket?db=2", &url));
    EXPECT_EQ(url.servers.at(0).text(), "/run/a b/socket");
    EXPECT_EQ(url.database, 2);
}

TEST(RedisUrl, TakesFilesOfCertificatesWithTlsOnly) {
    redis_url url;
    ASSERT_FALSE(parse_url("rediss://alpha?ca=/ca.pem&cert=/c.pem&key=/k.pem", &url));
    EXPECT_TRUE(url.tls);
    EXPECT_EQ(url.ca_file, "/ca.pem");
    EXPECT_EQ(error_of("redis://alpha?ca=/ca.pem"), "the option ca needs rediss://");
    EXPECT_EQ(error_of("rediss://alpha?cert=/c.pem"), "the options cert and key need each other");
}

TEST(RedisUrl, RefusesWhatItDoesNotKnow) {
    EXPECT_EQ(error_of("redis://alpha?color=red"), "unknown option color");
    EXPECT_EQ(error_of("redis://alpha:0"), "the port of alpha is not a number from 1 to 65535");
    EXPECT_EQ(error_of("redis://alpha/x"), "the database is not a number from 0 to 65535");
    EXPECT_EQ(error_of("redis://"), "a host is missing");
    EXPECT_EQ(error_of("redis+unix://relative"), "the socket is not an absolute path");
    EXPECT_EQ(error_of("redis://alpha?prefix=a{b"), "the prefix is not made of letters, digits, '.', '_', '-' and ':'");
}

TEST(RedisUrl, NeverRepeatsAPassword) {
    for (const char *url : {"redis://user:secret@alpha", "redis://alpha?password=secret"}) {
        const std::string error = error_of(url);
        EXPECT_NE(error, "") << url;
        EXPECT_EQ(error.find("secret"), std::string::npos) << error;
    }
}

}  // namespace
