// Reads the run stream that `bench_sse --write FILE` wrote the way a JavaScript client reads one:
// eventsource-parser for the framing and JSON.parse for every event's data, fed in 16 KiB pieces
// like bench_sse. Prints, as bench_sse does, the median of seven rounds after one unmeasured round
// (which also lets the engine compile the hot code), for text pieces (decoded beforehand) and for
// byte pieces decoded as they come (TextDecoder in streaming mode, as the stream's UTF-8 check).
//   node peer.mjs FILE
import { readFileSync } from "node:fs";
import { createParser } from "eventsource-parser";

const bytes = readFileSync(process.argv[2]);
const chunk = 16 * 1024;
const megabytes = bytes.length / 1e6;

function round(decodeAsItComes) {
  let events = 0;
  let sink = 0;
  const parser = createParser({
    onEvent(event) {
      events++;
      const data = JSON.parse(event.data);
      if (data !== null && typeof data === "object") sink += 1;
    },
  });
  const text = decodeAsItComes ? null : bytes.toString("utf8");
  const decoder = new TextDecoder("utf-8", { fatal: true });
  const start = process.hrtime.bigint();
  if (decodeAsItComes) {
    for (let at = 0; at < bytes.length; at += chunk)
      parser.feed(decoder.decode(bytes.subarray(at, at + chunk), { stream: true }));
    parser.feed(decoder.decode());
  } else {
    for (let at = 0; at < text.length; at += chunk) parser.feed(text.slice(at, at + chunk));
  }
  const seconds = Number(process.hrtime.bigint() - start) / 1e9;
  if (sink === 0) throw new Error("no events");
  return { seconds, events };
}

const rounds = 7;
for (const decodeAsItComes of [false, true]) {
  const seconds = [];
  let events = 0;
  for (let i = -1; i < rounds; i++) {
    const r = round(decodeAsItComes);
    if (i >= 0) seconds.push(r.seconds);
    events = r.events;
  }
  seconds.sort((a, b) => a - b);
  const median = seconds[Math.floor(rounds / 2)];
  const best = seconds[0];
  console.log(
    `peer parse${decodeAsItComes ? " with UTF-8 check" : ""}: ${megabytes.toFixed(1)} MB, ${events} events, ` +
      `median of ${rounds} rounds: ${median.toFixed(3)} s, ${(megabytes / median).toFixed(1)} MB/s, ` +
      `${(events / median).toFixed(0)} events/s; best ${best.toFixed(3)} s, ${(megabytes / best).toFixed(1)} MB/s`,
  );
}
