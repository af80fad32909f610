// Writes the icon script. Usage: node tools/build_icons.mjs <source folder> <output file>.
import { copyFileSync } from 'node:fs';
import path from 'node:path';

const [source, output] = process.argv.slice(2);
copyFileSync(path.join(source, 'vesk-icons.js'), output);
