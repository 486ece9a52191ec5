// Reads the run stream that `bench_sse --write FILE` wrote the way a JavaScript client reads one:
// eventsource-parser for the framing and JSON.parse for every event's data, fed in 16 KiB pieces
// like bench_sse. Prints the best of five rounds, for text pieces (decoded beforehand) and for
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

for (const decodeAsItComes of [false, true]) {
  let best = Infinity;
  let events = 0;
  for (let i = 0; i < 5; i++) {
    const r = round(decodeAsItComes);
    best = Math.min(best, r.seconds);
    events = r.events;
  }
  console.log(
    `peer parse${decodeAsItComes ? " with UTF-8 check" : ""}: ${megabytes.toFixed(1)} MB, ${events} events, ` +
      `best of 5: ${best.toFixed(3)} s, ${(megabytes / best).toFixed(1)} MB/s, ${(events / best).toFixed(0)} events/s`,
  );
}
