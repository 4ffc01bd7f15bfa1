// Runs many jobs in one process, since the runtime's start-up is the larger
// cost: reads job lines from standard input, fields separated by tabs, and
// writes <id> TAB <pass|fail> TAB <why> for each.
//   Conformance verify: <id> <file> <keyvalue|x509|certificate> <certificate file>
//   Conformance sign:   <id> <document> <output> <reference URI> <key PEM> <certificate PEM>
using System;
using System.IO;

static class Program
{
    static int Main(string[] args)
    {
        Func<string[], string?> job;
        switch (args.Length == 1 ? args[0] : "")
        {
            case "verify":
                job = fields => Verifier.Check(fields[1], fields[2], fields[3]);
                break;
            case "sign":
                job = fields => Signer.Sign(fields[1], fields[2], fields[3], fields[4], fields[5]);
                break;
            default:
                Console.Error.WriteLine("usage: Conformance verify|sign < jobs");
                return 2;
        }
        Console.Out.NewLine = "\n";
        for (string? line; (line = Console.In.ReadLine()) != null;)
        {
            string[] fields = line.Split('\t');
            string result;
            try
            {
                string? why = job(fields);
                result = why == null ? "pass\t" : "fail\t" + why;
            }
            catch (Exception e)
            {
                result = "fail\t" + e.GetType().Name + ": " + e.Message.ReplaceLineEndings(" ");
            }
            Console.WriteLine(fields[0] + "\t" + result);
        }
        return 0;
    }
}
