#!/usr/bin/env python3
"""How a catalog feed's server is loaded by a million launchers on their schedules.

Simulates one day of N launchers (default 1,000,000) checking a feed every hour (the
launcher's default) and prints, for four cases (the old schedule or the polite one,
each with and without conditional requests), the peak requests per second and the
bytes served per day by the server that answers them: the origin, when no CDN stands
in front of it. Deterministic for a seed.

The model (docs/feed-at-scale.md explains it):
- Each launcher runs one session a day of 8 hours. 70 % start around 09:00 (normal,
  sigma 15 min), of which 5 % of all launchers start in the very same second (a fleet
  powered on by policy, or restarted together); the other 30 % start at a uniform
  moment of the day. Every launcher was off overnight, so its check is overdue at start.
- Old schedule: the overdue check runs at start, then one every interval on the dot;
  a failure waits a whole interval.
- Polite schedule: the overdue check waits U(0, 120) s; each next one falls at
  interval x U(0.9, 1.1).
- The publisher re-signs the feed at 06:00 (to renew expires) and publishes a release
  at 14:00. A check fetches the feed and its .minisig: two requests. With conditional
  requests a launcher that holds the current publication gets two 304s; otherwise
  both files come whole.

Usage: scripts/feed-sim.py [--launchers N] [--seed S] [--feed-bytes B]
"""

import argparse
import random

DAY = 86_400
INTERVAL = 3_600
SESSION = 8 * 3_600
PUBLICATIONS = [6 * 3_600, 14 * 3_600]
HEADERS = 300          # bytes of response headers
NOT_MODIFIED = 250     # bytes of a 304 answer
SIGNATURE = 350        # bytes of a .minisig


def publication_at(t):
    """Index of the publication current at time t (-1: the one of the day before)."""
    current = -1
    for i, at in enumerate(PUBLICATIONS):
        if t >= at:
            current = i
    return current


def simulate(launchers, polite, conditional, feed_bytes, seed):
    rng = random.Random(seed)
    per_second = [0] * (DAY + 2 * SESSION)
    total_bytes = 0
    checks = 0
    together = 9 * 3_600 + 0.0
    for n in range(launchers):
        u = rng.random()
        if u < 0.05:
            start = together
        elif u < 0.70:
            start = rng.gauss(9 * 3_600, 15 * 60)
        else:
            start = rng.random() * DAY
        end = start + SESSION
        t = start + (rng.random() * 121 if polite else 0.0)
        held = -1  # the publication it holds: the last one of the day before
        while t < end:
            second = int(t)
            if 0 <= second < len(per_second):
                per_second[second] += 2
            checks += 1
            now_pub = publication_at(t % DAY)
            if conditional and held == now_pub:
                total_bytes += 2 * NOT_MODIFIED
            else:
                total_bytes += feed_bytes + SIGNATURE + 2 * HEADERS
            held = now_pub
            t += INTERVAL * (0.9 + 0.2 * rng.random()) if polite else INTERVAL
    # Traffic after midnight belongs to the next day, which brings as much from the day
    # before: the day's requests wrap around.
    folded = per_second[:DAY]
    for s in range(DAY, len(per_second)):
        folded[s - DAY] += per_second[s]
    peak = max(folded)
    peak_minute = max(sum(folded[m * 60:(m + 1) * 60]) for m in range(DAY // 60)) / 60
    return checks, peak, peak_minute, total_bytes


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--launchers", type=int, default=1_000_000)
    parser.add_argument("--seed", type=int, default=26)
    parser.add_argument("--feed-bytes", type=int, default=48_000)
    args = parser.parse_args()
    print(f"{args.launchers:,} launchers, checks every {INTERVAL // 60} min, feed {args.feed_bytes:,} bytes, "
          f"seed {args.seed}")
    print("| schedule | conditional requests | checks a day | peak requests/s (1 s) | peak requests/s (1 min mean) "
          "| bytes a day |")
    print("|---|---|---:|---:|---:|---:|")
    for polite in (False, True):
        for conditional in (False, True):
            checks, peak, minute, total = simulate(args.launchers, polite, conditional, args.feed_bytes, args.seed)
            print(f"| {'jittered' if polite else 'on the dot'} | {'yes' if conditional else 'no'} | {checks:,} | "
                  f"{peak:,} | {minute:,.0f} | {total / 1e9:,.1f} GB |")


if __name__ == "__main__":
    main()
